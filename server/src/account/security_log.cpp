#include "account/security_log.h"

#include <cctype>
#include <iostream>
#include <string>

namespace {

// Addresses come from the peer or a proxy's header; anything but an IP address's characters is
// masked so that no value can forge a line.
std::string safeAddress(std::string_view address) {
    std::string safe(address.empty() ? "-" : address);
    for (char& c : safe) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '-') {
            c = '?';
        }
    }
    return safe;
}

} // namespace

void logSecurityEvent(std::string_view event, std::optional<std::int64_t> userId, std::string_view address) {
    const std::string user = userId ? std::to_string(*userId) : "-";
    // One write per line, so lines of parallel requests do not interleave.
    std::cerr << "security: " + std::string(event) + " user=" + user + " address=" + safeAddress(address) + "\n";
}

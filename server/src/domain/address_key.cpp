/*
 * Reduces a client address to its rate-limit key by parsing it as IPv6 and falling back to the
 * given text.
 */
#include "domain/address_key.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

constexpr std::size_t prefixBytes = 8;  // a /64

std::string addressText(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    return ::inet_ntop(family, address, text, sizeof text) != nullptr ? text : "";
}

} // namespace

std::string addressKey(std::string_view address) {
    // inet_pton does not accept a zone; without a "%", substr keeps everything.
    const std::string plain(address.substr(0, address.find('%')));
    in6_addr v6{};
    if (::inet_pton(AF_INET6, plain.c_str(), &v6) != 1) {
        return std::string(address);
    }
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        // The mapped IPv4 address is the last four of the sixteen bytes.
        return addressText(AF_INET, &v6.s6_addr[12]);
    }
    // Clears bytes 8 to 15, so addresses sharing a prefix print identically.
    std::fill(std::begin(v6.s6_addr) + prefixBytes, std::end(v6.s6_addr), 0);
    return addressText(AF_INET6, &v6) + "/64";
}

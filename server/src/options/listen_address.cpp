/*
 * Turns "HOST:PORT" into a listen address and back into text. The host must be an IP literal that
 * inet_pton accepts, so no name lookup takes place and "localhost:9000" is refused.
 */
#include "options/listen_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <stdexcept>

namespace {

bool isIpv4(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

bool isIpv6(const std::string& host) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

std::uint16_t parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 65535) {
        throw std::invalid_argument("port must be a number from 0 to 65535, got \"" + std::string(text) + "\"");
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

ListenAddress ListenAddress::parse(std::string_view text) {
    // The last colon is the one before the port: "[::1]:9000" splits into "[::1]" and "9000".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        throw std::invalid_argument("expected HOST:PORT, got \"" + std::string(text) + "\"");
    }
    std::string host(text.substr(0, colon));
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) {
        host = host.substr(1, host.size() - 2);
    }
    // The brackets decide which family is tried, so a bare "::1:9000" is refused although "::1" is
    // valid IPv6.
    if (bracketed ? !isIpv6(host) : !isIpv4(host)) {
        throw std::invalid_argument("host must be an IPv4 address or a bracketed IPv6 address, got \"" +
                                    std::string(text.substr(0, colon)) + "\"");
    }
    return ListenAddress{host, parsePort(text.substr(colon + 1))};
}

std::string ListenAddress::text(std::uint16_t actualPort) const {
    // parse() stores an IPv6 host without its brackets; they are put back here, so that parse()
    // can read the result again.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(actualPort);
}

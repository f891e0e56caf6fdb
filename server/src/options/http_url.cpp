/*
 * Splits an http or https address into scheme, host, port and target, and tells whether its host
 * is this machine. The text is cut from the left: the scheme, then the authority up to the first
 * slash, then host and port within that. Each error message quotes the whole address, so a caller
 * holding a secret one must not pass the message on.
 */
#include "options/http_url.h"

#include <arpa/inet.h>

#include <charconv>
#include <stdexcept>

namespace {

std::uint16_t parsePort(std::string_view text, std::string_view url) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads no sign or leading space, and the end check refuses trailing text, so "-1"
    // and "80a" both fail.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) {
        throw std::invalid_argument("bad port in \"" + std::string(url) + "\"");
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

HttpUrl HttpUrl::parse(std::string_view text) {
    HttpUrl url;
    std::string_view rest;
    if (text.starts_with("https://")) {
        url.https = true;
        rest = text.substr(8);
    } else if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else {
        throw std::invalid_argument("expected an http:// or https:// address, got \"" + std::string(text) + "\"");
    }
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (authority.find('@') != std::string_view::npos) {
        throw std::invalid_argument("user names in the address are not supported: \"" + std::string(text) + "\"");
    }
    std::string_view portText;
    // An IPv6 literal has colons of its own, so the port is sought only after the bracket:
    // "[::1]:8080" gives "::1" and "8080".
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            throw std::invalid_argument("unclosed [ in \"" + std::string(text) + "\"");
        }
        url.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                throw std::invalid_argument("unexpected text after ] in \"" + std::string(text) + "\"");
            }
            portText = authority.substr(close + 2);
        }
    } else {
        const auto colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
        }
    }
    if (url.host.empty()) {
        throw std::invalid_argument("no host in \"" + std::string(text) + "\"");
    }
    url.port = portText.empty() ? (url.https ? 443 : 80) : parsePort(portText, text);
    return url;
}

bool HttpUrl::isLoopback() const {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    return host == "localhost" || host == "::1";
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// An "http://HOST[:PORT]/PATH" or "https://…" address, as the SMS webhook takes it.
struct HttpUrl {
    bool https = false;
    std::string host;  // without brackets for IPv6 literals
    std::uint16_t port = 0;
    std::string target;  // path and query, "/" at least

    // Throws std::invalid_argument naming what is wrong.
    static HttpUrl parse(std::string_view text);

    bool isLoopback() const;
};

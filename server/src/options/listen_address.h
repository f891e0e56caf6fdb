#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The address a service listens on, given as "HOST:PORT" with an IP literal as host
// ("[::1]:PORT" for IPv6). Port 0 asks the system for a free port.
struct ListenAddress {
    std::string host;
    std::uint16_t port = 0;

    // Throws std::invalid_argument with a message naming what is wrong.
    static ListenAddress parse(std::string_view text);

    // "HOST:PORT" with the given port, as the service reports where it listens.
    std::string text(std::uint16_t actualPort) const;
};

#pragma once

#include "options/http_url.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

// Outgoing HTTP/1.1 exchanges to the few services the server calls (an SMS gateway, the
// market-data service), on one network thread of its own. https is verified against the system's
// CA store and the host name. One deadline covers a whole exchange, the name lookup included.
class OutgoingHttp {
public:
    OutgoingHttp();
    ~OutgoingHttp();
    OutgoingHttp(const OutgoingHttp&) = delete;
    OutgoingHttp& operator=(const OutgoingHttp&) = delete;

    // Sends `request`, the whole request text with "Connection: close", to the host and port of
    // `url`, and returns what the peer sent before it closed the connection, cut at `maxReplyBytes`.
    // Throws std::runtime_error when it cannot connect, fails before any reply, or runs past
    // `timeout`. Safe to call from several threads.
    std::string exchange(const HttpUrl& url, const std::string& request, std::chrono::milliseconds timeout,
                         std::size_t maxReplyBytes);

    // "Host: …" value for `url`: IPv6 literals in brackets, the port always given.
    static std::string hostHeader(const HttpUrl& url);

private:
    class Network;
    std::unique_ptr<Network> network_;
};

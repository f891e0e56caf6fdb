#pragma once

#include "options/listen_address.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

class Router;

// The address could not be bound; what() reads "cannot listen on HOST:PORT: reason".
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListenerLimits {
    std::size_t maxConnections = 256;
    std::chrono::seconds ioTimeout{30};  // to read one request, and to write one reply
    // Larger bodies are cut off by closing the connection before they are read; up to this size
    // the router answers with a readable refusal instead.
    std::size_t maxBody = std::size_t{4} << 20;
    unsigned threads = 4;
};

// Serves HTTP on one address, handing every request to the router, and writes one access-log
// line per request to stderr.
class HttpListener {
public:
    HttpListener(ListenAddress address, const Router& router, ListenerLimits limits);

    // Blocks until SIGTERM or SIGINT, then closes the listener and returns. `onListening` is
    // called with the bound port (the real one when port 0 was asked) once connections are
    // accepted. Throws ListenError when the address cannot be bound.
    void run(const std::function<void(std::uint16_t port)>& onListening);

private:
    ListenAddress address_;
    const Router& router_;
    ListenerLimits limits_;
};

#pragma once

#include "options/listen_address.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

class Router;

// The address could not be bound; what() reads "cannot listen on HOST:PORT: reason".
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Serves HTTP on one address, handing every request to the router.
class HttpListener {
public:
    HttpListener(ListenAddress address, const Router& router);

    // Blocks until SIGTERM or SIGINT, then closes the listener and returns. `onListening` is
    // called with the bound port (the real one when port 0 was asked) once connections are
    // accepted. Throws ListenError when the address cannot be bound.
    void run(const std::function<void(std::uint16_t port)>& onListening);

private:
    ListenAddress address_;
    const Router& router_;
};

#pragma once

#include "options/listen_address.h"

#include <cstdint>
#include <functional>

// The simulated market-data service over HTTP. It knows no request kinds yet: every path
// answers 404.
class MarketServer {
public:
    explicit MarketServer(ListenAddress address);

    // Blocks until SIGTERM or SIGINT, then closes the listener and returns. `onListening` gets
    // the bound port once connections are accepted. Throws std::runtime_error reading
    // "cannot listen on HOST:PORT: reason" when the address cannot be bound.
    void run(const std::function<void(std::uint16_t port)>& onListening);

private:
    ListenAddress address_;
};

#pragma once

#include "core/fault_book.h"
#include "core/market_service.h"
#include "core/request_log.h"
#include "options/listen_address.h"

#include <cstdint>
#include <functional>

// The simulated market-data service over HTTP, on one thread. Besides the service's paths it has
// control paths for tests, answered to loopback peers only:
//   POST   /_sim/faults    {"path", "count", "kind", "ms"}  spoil the next replies of a path
//   DELETE /_sim/faults                                     forget every pending fault
//   GET    /_sim/requests  {"requests": [{"target", "userAgent"}, …]}, the last 1000 received
//   DELETE /_sim/requests                                   forget them
class MarketServer {
public:
    MarketServer(ListenAddress address, MarketService& service);

    // Blocks until SIGTERM or SIGINT, then closes the listener and returns. `onListening` gets
    // the bound port once connections are accepted. Throws std::runtime_error reading
    // "cannot listen on HOST:PORT: reason" when the address cannot be bound.
    void run(const std::function<void(std::uint16_t port)>& onListening);

private:
    ListenAddress address_;
    MarketService& service_;
    FaultBook faults_;
    RequestLog requests_;
};

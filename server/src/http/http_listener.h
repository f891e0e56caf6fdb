#pragma once

#include "options/listen_address.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <stdexcept>

class Router;

// The address could not be bound; what() reads "cannot listen on HOST:PORT: reason".
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListenerLimits {
    std::size_t maxConnections = 256;    // more wait to be accepted
    std::chrono::seconds ioTimeout{30};  // to read one request, and to write one reply
    unsigned workers = 4;                // threads that run the handlers
    std::string trustedProxy;            // a peer whose X-Forwarded-For is believed; "" for none
    // Open connections from one peer (an IPv6 one by its /64), the trusted proxy's never counted;
    // 0 for no cap. One more is closed at once, unread.
    std::size_t maxConnectionsPerAddress = 32;
};

// Called with the peer's address when a connection is closed for the per-address cap, at most
// once a minute for each address.
using AddressCapped = std::function<void(const std::string& address)>;

// Serves HTTP on one address. Network threads (one per core) read requests and write replies; the
// router's handlers run on a pool of workers fed by a bounded queue, and a full queue answers HTTP
// 503 at once. Routes marked outsideQueue run on a thread of their own instead. One access-log line
// per request goes to stderr.
class HttpListener {
public:
    HttpListener(ListenAddress address, const Router& router, ListenerLimits limits, AddressCapped onCapped = {});

    // Blocks until SIGTERM or SIGINT, then stops accepting, lets the requests in hand be
    // answered (for up to 20 s; a second signal cuts that short) and returns. `onListening` is
    // called with the bound port (the real one when port 0 was asked) once connections are
    // accepted, `onStopping` when the signal came. Throws ListenError when the address cannot
    // be bound.
    void run(const std::function<void(std::uint16_t port)>& onListening,
             const std::function<void()>& onStopping = {});

private:
    ListenAddress address_;
    const Router& router_;
    ListenerLimits limits_;
    AddressCapped onCapped_;
};

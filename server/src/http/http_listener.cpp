#include "http/http_listener.h"

#include "domain/address_key.h"
#include "http/access_log.h"
#include "http/http_connection.h"
#include "http/router.h"
#include "http/worker_pool.h"

#include <asio.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Requests waiting for a worker, per worker. A queue this deep is a fraction of a second of work;
// past it a client is better told to come back than left waiting.
constexpr std::size_t queuedPerWorker = 16;
constexpr std::chrono::milliseconds acceptRetry{100};
// An address past its connection cap is reported once in this time, however often it tries.
constexpr std::chrono::minutes cappedReport{1};
// How long a stopping server waits for the requests in hand; well within the 30 s a service
// manager gives a stopping service.
constexpr std::chrono::seconds drainLimit{20};
// One network thread per core: a client that keeps one busy (a body of a million tiny chunks, say)
// leaves the others to everybody else. Each connection keeps to a strand of its own.
const unsigned networkThreads = std::max(1u, std::thread::hardware_concurrency());

// "Address already in use" reads better mid-sentence as "address already in use".
std::string reason(const asio::error_code& error) {
    std::string text = error.message();
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Accepts connections while fewer than the limit are open, and starts each on a strand of its own;
// closes at once one past the cap of its peer. Everything here runs on the acceptor's strand.
class Acceptor {
public:
    Acceptor(asio::io_context& io, asio::ip::tcp::acceptor& acceptor, ConnectionContext& context,
             const ListenerLimits& limits, AddressCapped onCapped)
        : io_(io), acceptor_(acceptor), timer_(acceptor.get_executor()), context_(context),
          maxConnections_(limits.maxConnections), perAddress_(limits.maxConnectionsPerAddress),
          onCapped_(std::move(onCapped)) {
        context_.onClosed = [this](const HttpConnection* connection) {
            asio::post(acceptor_.get_executor(), [this, connection] {
                --open_;
                const auto found = connections_.find(connection);
                uncount(found->second.addressKey);
                connections_.erase(found);
                if (draining_) {
                    if (open_ == 0) {
                        drained();
                    }
                } else if (!accepting_) {
                    accept();
                }
            });
        };
    }

    void start() {
        asio::post(acceptor_.get_executor(), [this] { accept(); });
    }

    // Stops accepting, lets every open connection finish the request in hand, and calls
    // `onDrained` once none is left, or when `limit` has passed.
    void drain(std::chrono::seconds limit, std::function<void()> onDrained) {
        asio::post(acceptor_.get_executor(), [this, limit, onDrained = std::move(onDrained)]() mutable {
            onDrained_ = std::move(onDrained);
            draining_ = true;
            context_.draining = true;
            asio::error_code ignored;
            acceptor_.close(ignored);
            for (const auto& [raw, entry] : connections_) {
                if (const auto open = entry.connection.lock()) {
                    open->drain();
                }
            }
            if (open_ == 0) {
                drained();
                return;
            }
            timer_.expires_after(limit);
            timer_.async_wait([this](const asio::error_code& error) { error ? void() : drained(); });
        });
    }

private:
    struct Open {
        std::weak_ptr<HttpConnection> connection;
        std::string addressKey;  // "" when not counted
    };

    void accept() {
        if (open_ >= maxConnections_ || !acceptor_.is_open()) {
            accepting_ = false;
            return;
        }
        accepting_ = true;
        acceptor_.async_accept(asio::make_strand(io_), [this](const asio::error_code& error,
                                                              asio::ip::tcp::socket socket) {
            if (error == asio::error::operation_aborted || draining_) {
                return;
            }
            if (error) {
                // Out of descriptors, say: try again shortly rather than spin.
                timer_.expires_after(acceptRetry);
                timer_.async_wait([this](const asio::error_code& e) { e ? void() : accept(); });
                return;
            }
            const asio::ip::address peer = peerAddress(socket);
            const std::string key = countedKey(peer);
            if (!key.empty() && byAddress_[key] >= perAddress_) {
                closeOverCap(socket, peer, key);
                accept();
                return;
            }
            ++open_;
            if (!key.empty()) {
                ++byAddress_[key];
            }
            auto connection = std::make_shared<HttpConnection>(std::move(socket), context_);
            connections_.emplace(connection.get(), Open{connection, key});
            connection->start();
            accept();
        });
    }

    // The key a connection from `peer` counts under; "" when it is not counted: with no cap, and
    // for the trusted proxy, through which every client behind the balancer comes.
    std::string countedKey(const asio::ip::address& peer) const {
        if (perAddress_ == 0 || (context_.trustedProxy && peer == *context_.trustedProxy)) {
            return {};
        }
        return addressKey(peer.to_string());
    }

    void uncount(const std::string& key) {
        if (!key.empty() && --byAddress_[key] == 0) {
            byAddress_.erase(key);
        }
    }

    // Closes the connection unread, and reports its address once a minute at most.
    void closeOverCap(asio::ip::tcp::socket& socket, const asio::ip::address& peer, const std::string& key) {
        asio::error_code ignored;
        socket.close(ignored);
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(cappedAt_, [now](const auto& entry) { return now - entry.second >= cappedReport; });
        if (cappedAt_.emplace(key, now).second && onCapped_) {
            onCapped_(peer.to_string());
        }
    }

    void drained() {
        if (onDrained_) {
            std::exchange(onDrained_, nullptr)();
        }
    }

    asio::io_context& io_;
    asio::ip::tcp::acceptor& acceptor_;
    asio::steady_timer timer_;  // the retry of a failed accept; when draining, the time limit
    ConnectionContext& context_;
    std::size_t maxConnections_;
    std::size_t perAddress_;  // 0: no cap
    AddressCapped onCapped_;
    std::size_t open_ = 0;
    std::unordered_map<const HttpConnection*, Open> connections_;
    std::unordered_map<std::string, std::size_t> byAddress_;  // counted connections open, by address key
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> cappedAt_;  // last report
    bool accepting_ = false;
    bool draining_ = false;
    std::function<void()> onDrained_;
};

std::optional<asio::ip::address> proxyAddress(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return asio::ip::make_address(text);
}

} // namespace

HttpListener::HttpListener(ListenAddress address, const Router& router, ListenerLimits limits, AddressCapped onCapped)
    : address_(std::move(address)), router_(router), limits_(std::move(limits)), onCapped_(std::move(onCapped)) {}

void HttpListener::run(const std::function<void(std::uint16_t port)>& onListening,
                       const std::function<void()>& onStopping) {
    asio::io_context io(static_cast<int>(networkThreads));
    asio::ip::tcp::acceptor acceptor(asio::make_strand(io));
    asio::error_code error;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address_.host, error), address_.port);
    if (!error) acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        throw ListenError("cannot listen on " + address_.text(address_.port) + ": " + reason(error));
    }

    AccessLog accessLog;
    WorkerPool workers(limits_.workers, queuedPerWorker * limits_.workers);
    WorkerPool outsideQueue(1, queuedPerWorker);
    ConnectionContext context{router_,           workers, outsideQueue, accessLog,
                              limits_.ioTimeout, proxyAddress(limits_.trustedProxy), {}};
    Acceptor accepting(io, acceptor, context, limits_, onCapped_);
    accepting.start();

    // The first stop signal lets the requests in hand finish; a second one stops at once.
    asio::signal_set stopSignals{io, SIGINT, SIGTERM};
    stopSignals.async_wait([&](const asio::error_code& signalError, int) {
        if (signalError) {
            return;
        }
        if (onStopping) {
            onStopping();
        }
        accepting.drain(drainLimit, [&io] { io.stop(); });
        stopSignals.async_wait([&io](const asio::error_code& again, int) { again ? void() : io.stop(); });
    });

    onListening(acceptor.local_endpoint().port());
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < networkThreads; ++i) {
        helpers.emplace_back([&io] { io.run(); });
    }
    io.run();
    for (auto& helper : helpers) {
        helper.join();
    }
    // From here a further signal ends the process the default way, as "stops at once" promises.
    asio::error_code ignored;
    stopSignals.clear(ignored);
    // Handlers still running past the drain limit may post their replies to the stopped loop;
    // those are simply dropped.
    workers.stop();
    outsideQueue.stop();
}

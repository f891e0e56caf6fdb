#include "http/http_listener.h"

#include "http/access_log.h"
#include "http/http_connection.h"
#include "http/router.h"
#include "http/worker_pool.h"

#include <asio.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <thread>
#include <vector>

namespace {

// Requests waiting for a worker, per worker. A queue this deep is a fraction of a second of work;
// past it a client is better told to come back than left waiting.
constexpr std::size_t queuedPerWorker = 16;
constexpr std::chrono::milliseconds acceptRetry{100};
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

// Accepts connections while fewer than the limit are open, and starts each on a strand of its own.
// Everything here runs on the acceptor's strand.
class Acceptor {
public:
    Acceptor(asio::io_context& io, asio::ip::tcp::acceptor& acceptor, ConnectionContext& context,
             std::size_t maxConnections)
        : io_(io), acceptor_(acceptor), retry_(acceptor.get_executor()), context_(context),
          maxConnections_(maxConnections) {
        context_.onClosed = [this] {
            asio::post(acceptor_.get_executor(), [this] {
                --open_;
                if (!accepting_) {
                    accept();
                }
            });
        };
    }

    void start() {
        asio::post(acceptor_.get_executor(), [this] { accept(); });
    }

private:
    void accept() {
        if (open_ >= maxConnections_ || !acceptor_.is_open()) {
            accepting_ = false;
            return;
        }
        accepting_ = true;
        acceptor_.async_accept(asio::make_strand(io_), [this](const asio::error_code& error,
                                                              asio::ip::tcp::socket socket) {
            if (error == asio::error::operation_aborted) {
                return;
            }
            if (error) {
                // Out of descriptors, say: try again shortly rather than spin.
                retry_.expires_after(acceptRetry);
                retry_.async_wait([this](const asio::error_code& e) { e ? void() : accept(); });
                return;
            }
            ++open_;
            std::make_shared<HttpConnection>(std::move(socket), context_)->start();
            accept();
        });
    }

    asio::io_context& io_;
    asio::ip::tcp::acceptor& acceptor_;
    asio::steady_timer retry_;
    ConnectionContext& context_;
    std::size_t maxConnections_;
    std::size_t open_ = 0;
    bool accepting_ = false;
};

std::optional<asio::ip::address> proxyAddress(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return asio::ip::make_address(text);
}

} // namespace

HttpListener::HttpListener(ListenAddress address, const Router& router, ListenerLimits limits)
    : address_(std::move(address)), router_(router), limits_(std::move(limits)) {}

void HttpListener::run(const std::function<void(std::uint16_t port)>& onListening) {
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
    ConnectionContext context{router_, workers, accessLog, limits_.ioTimeout, proxyAddress(limits_.trustedProxy), {}};
    Acceptor accepting(io, acceptor, context, limits_.maxConnections);
    accepting.start();

    asio::signal_set stopSignals{io, SIGINT, SIGTERM};
    stopSignals.async_wait([&](const asio::error_code& signalError, int) {
        if (!signalError) {
            asio::post(acceptor.get_executor(), [&] {
                acceptor.close();
                io.stop();
            });
        }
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
    // Jobs still running may post their replies to the stopped loop; those are simply dropped.
    workers.stop();
}

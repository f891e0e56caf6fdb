#include "net/outgoing_http.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <future>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace {

using asio::ip::tcp;

using TlsStream = asio::ssl::stream<tcp::socket>;

// One exchange: name lookup, connection, TLS handshake for https, request and reply,
// as one chain of handlers on the sender's network thread. It keeps itself alive until its last
// handler has run, so that a caller who stopped waiting leaves nothing dangling: a name lookup
// blocked in the system resolver cannot be interrupted, only abandoned.
template <typename Stream>
class Exchange : public std::enable_shared_from_this<Exchange<Stream>> {
public:
    template <typename... StreamArgs>
    Exchange(asio::io_context& io, const HttpUrl& url, std::string request, std::size_t maxReplyBytes,
             StreamArgs&... streamArgs)
        : url_(url), request_(std::move(request)), maxReplyBytes_(maxReplyBytes), resolver_(io),
          stream_(io, streamArgs...) {}

    // The reply, once the peer has closed the connection.
    std::future<std::string> start() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            stream_.set_verify_mode(asio::ssl::verify_peer);
            stream_.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            SSL_set_tlsext_host_name(stream_.native_handle(), url_.host.c_str());
        }
        auto reply = done_.get_future();
        resolver_.async_resolve(url_.host, std::to_string(url_.port),
                                [self = this->shared_from_this()](asio::error_code error,
                                                                  const tcp::resolver::results_type& endpoints) {
                                    error ? self->fail(error) : self->connect(endpoints);
                                });
        return reply;
    }

    // Ends the chain at the deadline; runs on the network thread.
    void cancel() {
        resolver_.cancel();
        asio::error_code ignored;
        stream_.lowest_layer().close(ignored);
        fail(asio::error::timed_out);
    }

private:
    void connect(const tcp::resolver::results_type& endpoints) {
        asio::async_connect(stream_.lowest_layer(), endpoints,
                            [self = this->shared_from_this()](asio::error_code error, const tcp::endpoint&) {
                                error ? self->fail(error) : self->handshake();
                            });
    }

    void handshake() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            stream_.async_handshake(asio::ssl::stream_base::client,
                                    [self = this->shared_from_this()](asio::error_code error) {
                                        error ? self->fail(error) : self->write();
                                    });
        } else {
            write();
        }
    }

    void write() {
        asio::async_write(stream_, asio::buffer(request_),
                          [self = this->shared_from_this()](asio::error_code error, std::size_t) {
                              error ? self->fail(error) : self->read();
                          });
    }

    void read() {
        asio::async_read(stream_, asio::dynamic_buffer(response_, maxReplyBytes_),
                         [self = this->shared_from_this()](asio::error_code error, std::size_t) {
                             // The peer ends its reply by closing; only a failure before any
                             // reply counts, and a reply cut short is for the caller to notice.
                             self->response_.empty() ? self->fail(error) : self->finish();
                         });
    }

    void finish() {
        if (!settled_) {
            settled_ = true;
            done_.set_value(response_);
        }
    }

    void fail(asio::error_code error) {
        if (!settled_) {
            settled_ = true;
            done_.set_exception(std::make_exception_ptr(std::runtime_error(error.message())));
        }
    }

    const HttpUrl url_;
    const std::string request_;
    const std::size_t maxReplyBytes_;
    tcp::resolver resolver_;
    Stream stream_;
    std::string response_;
    std::promise<std::string> done_;
    bool settled_ = false;  // touched on the network thread only
};

} // namespace

// The thread that runs every exchange, and the TLS settings they share.
class OutgoingHttp::Network {
public:
    Network() : guard_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {
        tls_.set_default_verify_paths();
    }
    ~Network() {
        guard_.reset();
        io_.stop();
        thread_.join();
    }

    std::string exchange(const HttpUrl& url, const std::string& request, std::chrono::milliseconds timeout,
                         std::size_t maxReplyBytes) {
        return url.https
                   ? run(std::make_shared<Exchange<TlsStream>>(io_, url, request, maxReplyBytes, tls_), timeout)
                   : run(std::make_shared<Exchange<tcp::socket>>(io_, url, request, maxReplyBytes), timeout);
    }

private:
    template <typename Stream>
    std::string run(const std::shared_ptr<Exchange<Stream>>& exchange, std::chrono::milliseconds timeout) {
        auto reply = exchange->start();
        if (reply.wait_for(timeout) != std::future_status::ready) {
            asio::post(io_, [exchange] { exchange->cancel(); });
            throw std::runtime_error("no reply within " + std::to_string(timeout.count()) + " ms");
        }
        return reply.get();
    }

    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_client};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

OutgoingHttp::OutgoingHttp() : network_(std::make_unique<Network>()) {}

OutgoingHttp::~OutgoingHttp() = default;

std::string OutgoingHttp::exchange(const HttpUrl& url, const std::string& request, std::chrono::milliseconds timeout,
                                   std::size_t maxReplyBytes) {
    return network_->exchange(url, request, timeout, maxReplyBytes);
}

std::string OutgoingHttp::hostHeader(const HttpUrl& url) {
    const bool ipv6 = url.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
}

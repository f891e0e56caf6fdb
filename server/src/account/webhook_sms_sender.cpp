#include "account/webhook_sms_sender.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <nlohmann/json.hpp>

#include <future>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace {

using asio::ip::tcp;

// The status line and headers are all that is read of a reply; a gateway that sends more is cut.
constexpr std::size_t maxReplyBytes = 64 * 1024;

std::string formatRequest(const HttpUrl& url, const std::string& body) {
    const bool ipv6 = url.host.find(':') != std::string::npos;
    const std::string host = (ipv6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
    return "POST " + url.target + " HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// "HTTP/1.1 200 OK…" gives 200; anything unreadable gives 0.
int statusOf(const std::string& response) {
    if (!response.starts_with("HTTP/1.") || response.size() < 12) {
        return 0;
    }
    try {
        return std::stoi(response.substr(9, 3));
    } catch (const std::exception&) {
        return 0;
    }
}

using TlsStream = asio::ssl::stream<tcp::socket>;

// One POST to the webhook: name lookup, connection, TLS handshake for https, request and reply,
// as one chain of handlers on the sender's network thread. It keeps itself alive until its last
// handler has run, so that a caller who stopped waiting leaves nothing dangling: a name lookup
// blocked in the system resolver cannot be interrupted, only abandoned.
template <typename Stream>
class Exchange : public std::enable_shared_from_this<Exchange<Stream>> {
public:
    template <typename... StreamArgs>
    Exchange(asio::io_context& io, const HttpUrl& url, std::string request, StreamArgs&... streamArgs)
        : url_(url), request_(std::move(request)), resolver_(io), stream_(io, streamArgs...) {}

    // The reply, once the gateway has closed the connection.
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
        asio::async_read(stream_, asio::dynamic_buffer(response_, maxReplyBytes),
                         [self = this->shared_from_this()](asio::error_code error, std::size_t) {
                             // The gateway ends its reply by closing; only a failure before any
                             // reply counts.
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
    tcp::resolver resolver_;
    Stream stream_;
    std::string response_;
    std::promise<std::string> done_;
    bool settled_ = false;  // touched on the network thread only
};

} // namespace

// The thread that runs every exchange, and the TLS settings they share.
class WebhookSmsSender::Network {
public:
    Network() : guard_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {
        tls_.set_default_verify_paths();
    }
    ~Network() {
        guard_.reset();
        io_.stop();
        thread_.join();
    }

    std::string post(const HttpUrl& url, const std::string& request, std::chrono::seconds timeout) {
        return url.https ? run(std::make_shared<Exchange<TlsStream>>(io_, url, request, tls_), timeout)
                         : run(std::make_shared<Exchange<tcp::socket>>(io_, url, request), timeout);
    }

private:
    template <typename Stream>
    std::string run(const std::shared_ptr<Exchange<Stream>>& exchange, std::chrono::seconds timeout) {
        auto reply = exchange->start();
        if (reply.wait_for(timeout) != std::future_status::ready) {
            asio::post(io_, [exchange] { exchange->cancel(); });
            throw std::runtime_error("no reply within " + std::to_string(timeout.count()) + " s");
        }
        return reply.get();
    }

    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_client};
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

WebhookSmsSender::WebhookSmsSender(HttpUrl url, std::chrono::seconds timeout)
    : url_(std::move(url)), timeout_(timeout), network_(std::make_unique<Network>()) {}

WebhookSmsSender::~WebhookSmsSender() = default;

void WebhookSmsSender::send(const std::string& telephone, const std::string& code, const std::string& event) {
    const std::string body = nlohmann::json{{"telephone", telephone}, {"code", code}, {"event", event}}.dump();
    try {
        const int status = statusOf(network_->post(url_, formatRequest(url_, body), timeout_));
        if (status < 200 || status > 299) {
            throw std::runtime_error("answered with status " + std::to_string(status));
        }
    } catch (const std::exception& error) {
        throw std::runtime_error("SMS webhook " + url_.host + ": " + error.what());
    }
}

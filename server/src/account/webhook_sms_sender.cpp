#include "account/webhook_sms_sender.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using asio::ip::tcp;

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

// Writes the request and reads the whole reply on an already connected stream. The caller's
// io_context runs the chain under its deadline.
template <typename Stream>
void exchange(Stream& stream, const std::string& request, std::string& response, asio::error_code& failure) {
    asio::async_write(stream, asio::buffer(request), [&](asio::error_code error, std::size_t) {
        if (error) {
            failure = error;
            return;
        }
        asio::async_read(stream, asio::dynamic_buffer(response), [&](asio::error_code readError, std::size_t) {
            // The server ends the reply by closing; only a failure before any reply counts.
            if (response.empty()) {
                failure = readError;
            }
        });
    });
}

class Exchange {
public:
    Exchange(const HttpUrl& url, std::chrono::seconds timeout) : url_(url), timeout_(timeout) {}

    std::string run(const std::string& request) {
        tcp::resolver resolver(io_);
        const auto endpoints = resolver.resolve(url_.host, std::to_string(url_.port));
        if (url_.https) {
            asio::ssl::context tls(asio::ssl::context::tls_client);
            tls.set_default_verify_paths();
            asio::ssl::stream<tcp::socket> stream(io_, tls);
            stream.set_verify_mode(asio::ssl::verify_peer);
            stream.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            SSL_set_tlsext_host_name(stream.native_handle(), url_.host.c_str());
            asio::async_connect(stream.lowest_layer(), endpoints, [&](asio::error_code error, const tcp::endpoint&) {
                if (error) {
                    failure_ = error;
                    return;
                }
                stream.async_handshake(asio::ssl::stream_base::client, [&](asio::error_code handshakeError) {
                    handshakeError ? void(failure_ = handshakeError) : exchange(stream, request, response_, failure_);
                });
            });
            finish();
        } else {
            tcp::socket socket(io_);
            asio::async_connect(socket, endpoints, [&](asio::error_code error, const tcp::endpoint&) {
                error ? void(failure_ = error) : exchange(socket, request, response_, failure_);
            });
            finish();
        }
        return response_;
    }

private:
    void finish() {
        io_.run_for(timeout_);
        if (!io_.stopped()) {
            throw std::runtime_error("no reply within " + std::to_string(timeout_.count()) + " s");
        }
        if (failure_) {
            throw std::runtime_error(failure_.message());
        }
    }

    const HttpUrl& url_;
    std::chrono::seconds timeout_;
    asio::io_context io_;
    asio::error_code failure_;
    std::string response_;
};

} // namespace

void WebhookSmsSender::send(const std::string& telephone, const std::string& code, const std::string& event) {
    const std::string body = nlohmann::json{{"telephone", telephone}, {"code", code}, {"event", event}}.dump();
    try {
        const int status = statusOf(Exchange(url_, timeout_).run(formatRequest(url_, body)));
        if (status < 200 || status > 299) {
            throw std::runtime_error("answered with status " + std::to_string(status));
        }
    } catch (const std::exception& error) {
        throw std::runtime_error("SMS webhook " + url_.host + ": " + error.what());
    }
}

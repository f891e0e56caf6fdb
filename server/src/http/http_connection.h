#pragma once

#include "http/request_reader.h"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AccessLog;
class HttpConnection;
class Router;
class WorkerPool;
struct Reply;

// The peer's address, an IPv4-mapped IPv6 one as the IPv4 address it maps.
asio::ip::address peerAddress(const asio::ip::tcp::socket& socket);

// What every connection of one listener shares.
struct ConnectionContext {
    const Router& router;
    WorkerPool& workers;
    WorkerPool& outsideQueue;                      // the thread of the routes that skip the queue
    AccessLog& accessLog;
    std::chrono::seconds ioTimeout;                // to read one request, and to write one reply
    std::optional<asio::ip::address> trustedProxy; // whose X-Forwarded-For names the client
    std::function<void(const HttpConnection*)> onClosed;  // called once per connection, on its strand
    std::atomic<bool> draining = false;  // the server stops: answer what is in hand, then close
};

// One HTTP/1.1 connection: reads requests one at a time, hands each to the worker pool and
// writes its reply, on its own strand of the network threads.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(asio::ip::tcp::socket socket, const ConnectionContext& context);
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();
    // Once the context is draining: ends the connection now when it waits between requests,
    // else after the reply to the request in hand. Safe from any thread.
    void drain();

private:
    void readMore();
    void parseInput();
    struct PendingRequest {
        Request request;
        bool keepAlive;
        std::chrono::steady_clock::time_point started;
    };

    void dispatch();
    void answer(PendingRequest& pending);
    void send(std::string bytes, bool keepAlive);
    void writeNext();
    void afterReply();
    void refuse(const Reply& reply);
    void discardInput();
    void discardMore();
    void armDeadline(std::chrono::steady_clock::duration after);
    void close();
    std::string clientAddress(const Request& request) const;

    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    const ConnectionContext& context_;
    asio::ip::address peer_;

    RequestReader reader_;
    std::array<char, 16 * 1024> input_{};
    std::size_t inputBegin_ = 0;
    std::size_t inputEnd_ = 0;

    std::deque<std::string> outbox_;
    bool writing_ = false;
    bool keepAlive_ = true;       // of the reply being written
    bool replyQueued_ = false;    // the request's reply is in the outbox
    bool refused_ = false;        // the connection ends once the refusal is written
    bool closed_ = false;
    bool idle_ = false;           // waiting for the first byte of the next request
};

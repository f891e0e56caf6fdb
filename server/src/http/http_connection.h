#pragma once

#include "http/request.h"

#include <asio.hpp>
#include <http_parser.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AccessLog;
class Router;
class WorkerPool;
struct Reply;

// What every connection of one listener shares.
struct ConnectionContext {
    const Router& router;
    WorkerPool& workers;
    AccessLog& accessLog;
    std::chrono::seconds ioTimeout;                // to read one request, and to write one reply
    std::optional<asio::ip::address> trustedProxy; // whose X-Forwarded-For names the client
    std::function<void()> onClosed;                // called once per connection, on its strand
};

// One HTTP/1.1 connection: reads requests one at a time, hands each to the worker pool and
// writes its reply, on its own strand of the network threads. A body is counted against its route's limit as
// it arrives, chunk by chunk, and the request is cut the moment it passes the limit.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(asio::ip::tcp::socket socket, const ConnectionContext& context);
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();

private:
    // Parser callbacks; `parser->data` is the connection.
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, std::size_t length);
    static int onHeaderField(http_parser* parser, const char* at, std::size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, std::size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, std::size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& parserSettings();

    void readMore();
    void parseInput();
    void finishHeader();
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
    std::string clientAddress() const;

    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    const ConnectionContext& context_;
    asio::ip::address peer_;

    http_parser parser_{};
    std::array<char, 16 * 1024> input_{};
    std::size_t inputBegin_ = 0;
    std::size_t inputEnd_ = 0;

    // The request being read.
    Request request_;
    std::string url_;
    std::string field_;
    std::string value_;
    std::size_t headerCount_ = 0;
    bool inValue_ = false;        // the last header bytes were of a value
    std::size_t bodyLimit_ = 0;
    bool messageComplete_ = false;
    std::optional<int> refusal_;  // why the parser was stopped: 413, 414 or 431

    std::deque<std::string> outbox_;
    bool writing_ = false;
    bool keepAlive_ = true;       // of the reply being written
    bool refused_ = false;        // the connection ends once the refusal is written
    bool closed_ = false;
};

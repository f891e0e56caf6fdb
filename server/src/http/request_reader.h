#pragma once

#include "http/reply.h"
#include "http/request.h"
#include "http/router.h"

#include <http_parser.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Turns the bytes of one HTTP/1.1 connection into Requests with http_parser, one request at a
// time. A body is counted against its route's limit as it arrives, chunk by chunk, and reading
// stops the moment it passes the limit. Fields after the body (a chunked request's trailer) are
// read and dropped: only the header section makes headers. No sockets here: the connection feeds
// what it received.
class RequestReader {
public:
    // `onContinue` is called when a request's headers ask for "100 Continue" before its body.
    RequestReader(const Router& router, std::function<void()> onContinue);
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Parses what it can of `size` bytes and returns how many it used. It stops after a whole
    // request (complete()) or at input it cannot read (failed()); the rest waits for next().
    std::size_t read(const char* data, std::size_t size);

    bool complete() const { return complete_; }
    bool failed() const;
    // The answer to input that cannot be read on: 400, or 413, 414 or 431 for a request too large.
    Reply refusal() const;

    // The request read so far; moved out by take() once complete.
    const Request& request() const { return request_; }
    // The options of the request's route, once its headers are read.
    const RouteOptions& route() const { return route_; }
    Request take() { return std::move(request_); }
    bool keepAlive() const;

    // After the reply to a complete request: read the next one.
    void next();

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, std::size_t length);
    static int onHeaderField(http_parser* parser, const char* at, std::size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, std::size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, std::size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& parserSettings();

    void finishHeader();

    const Router& router_;
    std::function<void()> onContinue_;
    http_parser parser_{};
    Request request_;
    std::string url_;
    std::string field_;
    std::string value_;
    std::size_t headerCount_ = 0;
    bool inValue_ = false;        // the last header bytes were of a value
    bool inTrailer_ = false;      // past the header section: fields now are trailers, dropped
    RouteOptions route_;
    bool complete_ = false;
    std::optional<int> refusal_;  // why the parser was stopped: 413, 414 or 431
};

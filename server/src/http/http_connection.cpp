#include "http/http_connection.h"

#include "http/access_log.h"
#include "http/reply.h"
#include "http/router.h"
#include "http/worker_pool.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t maxUrl = 8192;
constexpr std::size_t maxHeaderFields = 100;
// After refusing a request, what the client still sends is read and thrown away for this long,
// so that it receives the refusal instead of a reset.
constexpr std::chrono::seconds lingerTime{2};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as JavaScript's decodeURIComponent does it ('+' stays '+'); nothing on a
// broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A query that cannot be decoded is left empty; the handler then names the missing field.
std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        auto name = percentDecoded(pair.substr(0, equals));
        auto value = percentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            return {};
        }
        out.insert_or_assign(std::move(*name), std::move(*value));
    }
    return out;
}

asio::ip::address plainAddress(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

} // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const ConnectionContext& context)
    : socket_(std::move(socket)), deadline_(socket_.get_executor()), context_(context) {
    asio::error_code error;
    peer_ = plainAddress(socket_.remote_endpoint(error).address());
    http_parser_init(&parser_, HTTP_REQUEST);
    parser_.data = this;
}

void HttpConnection::start() {
    armDeadline(context_.ioTimeout);
    readMore();
}

const http_parser_settings& HttpConnection::parserSettings() {
    static const http_parser_settings settings = [] {
        http_parser_settings s{};
        s.on_message_begin = onMessageBegin;
        s.on_url = onUrl;
        s.on_header_field = onHeaderField;
        s.on_header_value = onHeaderValue;
        s.on_headers_complete = onHeadersComplete;
        s.on_body = onBody;
        s.on_message_complete = onMessageComplete;
        return s;
    }();
    return settings;
}

int HttpConnection::onMessageBegin(http_parser* parser) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    self.request_ = Request{};
    self.url_.clear();
    self.field_.clear();
    self.value_.clear();
    self.inValue_ = false;
    self.headerCount_ = 0;
    self.messageComplete_ = false;
    return 0;
}

int HttpConnection::onUrl(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    if (self.url_.size() + length > maxUrl) {
        self.refusal_ = 414;
        return 1;
    }
    self.url_.append(at, length);
    return 0;
}

int HttpConnection::onHeaderField(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    if (self.inValue_) {
        self.finishHeader();
        if (self.refusal_) {
            return 1;
        }
    }
    self.field_.append(at, length);
    return 0;
}

int HttpConnection::onHeaderValue(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    self.inValue_ = true;
    self.value_.append(at, length);
    return 0;
}

void HttpConnection::finishHeader() {
    inValue_ = false;
    if (++headerCount_ > maxHeaderFields) {
        refusal_ = 431;
        return;
    }
    request_.headers.insert_or_assign(lowerCase(std::move(field_)), std::move(value_));
    field_.clear();
    value_.clear();
}

int HttpConnection::onHeadersComplete(http_parser* parser) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    if (self.inValue_) {
        self.finishHeader();
    }
    if (self.refusal_) {
        return -1;
    }
    Request& request = self.request_;
    request.method = http_method_str(static_cast<http_method>(parser->method));
    const auto question = self.url_.find('?');
    request.path = self.url_.substr(0, question);
    if (question != std::string::npos) {
        request.query = parseQuery(std::string_view(self.url_).substr(question + 1));
    }
    self.bodyLimit_ = self.context_.router.bodyLimit(request.method, request.path);
    if (parser->content_length != ULLONG_MAX && parser->content_length > self.bodyLimit_) {
        self.refusal_ = 413;
        return -1;
    }
    if (lowerCase(request.header("expect")) == "100-continue") {
        self.outbox_.emplace_back("HTTP/1.1 100 Continue\r\n\r\n");
        self.writeNext();
    }
    return 0;
}

int HttpConnection::onBody(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    // Counted as it arrives, whatever the chunking: nothing beyond the limit is ever kept.
    if (length > self.bodyLimit_ - self.request_.body.size()) {
        self.refusal_ = 413;
        return -1;
    }
    self.request_.body.append(at, length);
    return 0;
}

int HttpConnection::onMessageComplete(http_parser* parser) {
    auto& self = *static_cast<HttpConnection*>(parser->data);
    self.messageComplete_ = true;
    // One request at a time: the rest of the input waits until this one is answered.
    http_parser_pause(parser, 1);
    return 0;
}

void HttpConnection::readMore() {
    if (inputBegin_ == inputEnd_) {
        inputBegin_ = inputEnd_ = 0;
    }
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(input_.data() + inputEnd_, input_.size() - inputEnd_),
                            [self](const asio::error_code& error, std::size_t length) {
                                if (error) {
                                    self->close();
                                    return;
                                }
                                self->inputEnd_ += length;
                                self->parseInput();
                            });
}

void HttpConnection::parseInput() {
    const std::size_t parsed =
        http_parser_execute(&parser_, &parserSettings(), input_.data() + inputBegin_, inputEnd_ - inputBegin_);
    inputBegin_ += parsed;
    if (messageComplete_) {
        dispatch();
        return;
    }
    if (HTTP_PARSER_ERRNO(&parser_) != HPE_OK) {
        switch (refusal_.value_or(400)) {
        case 413:
            refuse(Router::bodyTooLarge(bodyLimit_));
            break;
        case 414:
            refuse(Reply::error(414, "请求地址过长"));
            break;
        case 431:
            refuse(Reply::error(431, "请求头过多"));
            break;
        default:
            refuse(Reply::error(400, "请求格式错误"));
        }
        return;
    }
    inputBegin_ = inputEnd_ = 0;
    readMore();
}

std::string HttpConnection::clientAddress() const {
    if (!context_.trustedProxy || peer_ != *context_.trustedProxy) {
        return peer_.to_string();
    }
    // The proxy appends the address it saw; entries before it are the client's own say.
    const std::string forwarded = request_.header("x-forwarded-for");
    const auto comma = forwarded.rfind(',');
    std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    last.erase(last.find_last_not_of(" \t") + 1);
    asio::error_code error;
    const auto address = asio::ip::make_address(last, error);
    return error ? peer_.to_string() : plainAddress(address).to_string();
}

void HttpConnection::dispatch() {
    deadline_.cancel();
    request_.clientAddress = clientAddress();
    auto pending = std::make_shared<PendingRequest>(
        PendingRequest{std::move(request_), http_should_keep_alive(&parser_) != 0, std::chrono::steady_clock::now()});
    auto self = shared_from_this();
    if (context_.workers.trySubmit([self, pending] { self->answer(*pending); })) {
        return;
    }
    const Reply busy = Reply::error(503, "服务繁忙，请稍后再试");
    context_.accessLog.write(accessLogLine(pending->request.method, pending->request.path, busy.httpStatus, busy.code,
                                           std::chrono::steady_clock::duration::zero(),
                                           pending->request.clientAddress));
    send(busy.httpMessage(pending->keepAlive), pending->keepAlive);
}

// On a worker thread: touches nothing of the connection but what is handed back to its executor.
void HttpConnection::answer(PendingRequest& pending) {
    const std::string method = pending.request.method;
    const std::string path = pending.request.path;
    const std::string address = pending.request.clientAddress;
    const Reply reply = context_.router.dispatch(std::move(pending.request));
    context_.accessLog.write(accessLogLine(method, path, reply.httpStatus, reply.code,
                                           std::chrono::steady_clock::now() - pending.started, address));
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), bytes = reply.httpMessage(pending.keepAlive), keepAlive = pending.keepAlive]() mutable {
                   self->send(std::move(bytes), keepAlive);
               });
}

void HttpConnection::send(std::string bytes, bool keepAlive) {
    if (closed_) {
        return;
    }
    keepAlive_ = keepAlive;
    outbox_.push_back(std::move(bytes));
    armDeadline(context_.ioTimeout);
    writeNext();
}

void HttpConnection::writeNext() {
    if (writing_ || outbox_.empty() || closed_) {
        return;
    }
    writing_ = true;
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(outbox_.front()), [self](const asio::error_code& error, std::size_t) {
        self->writing_ = false;
        self->outbox_.pop_front();
        if (error) {
            self->close();
            return;
        }
        if (!self->outbox_.empty()) {
            self->writeNext();
            return;
        }
        if (self->messageComplete_ || self->refused_) {
            self->afterReply();
        }
    });
}

// The reply is out: read the next request, or end the connection.
void HttpConnection::afterReply() {
    if (refused_) {
        discardInput();
        return;
    }
    if (!keepAlive_) {
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        close();
        return;
    }
    messageComplete_ = false;
    http_parser_pause(&parser_, 0);
    armDeadline(context_.ioTimeout);
    if (inputBegin_ < inputEnd_) {
        parseInput();  // a pipelined request is already here
    } else {
        readMore();
    }
}

// Answers a request that cannot be read on; the connection ends after the reply.
void HttpConnection::refuse(const Reply& reply) {
    refused_ = true;
    context_.accessLog.write(accessLogLine(request_.method.empty() ? "-" : request_.method, request_.path,
                                           reply.httpStatus, reply.code, std::chrono::steady_clock::duration::zero(),
                                           peer_.to_string()));
    send(reply.httpMessage(false), false);
}

// Reads and drops what the client still sends, without keeping it, until it stops or the linger
// time is up; then closes.
void HttpConnection::discardInput() {
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    armDeadline(lingerTime);
    discardMore();
}

void HttpConnection::discardMore() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(input_), [self](const asio::error_code& error, std::size_t) {
        error ? self->close() : self->discardMore();
    });
}

void HttpConnection::armDeadline(std::chrono::steady_clock::duration after) {
    deadline_.expires_after(after);
    auto self = shared_from_this();
    deadline_.async_wait([self](const asio::error_code& error) {
        // A wait that completed just before the deadline moved on must not end the connection.
        if (!error && self->deadline_.expiry() <= std::chrono::steady_clock::now()) {
            self->close();
        }
    });
}

void HttpConnection::close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    asio::error_code ignored;
    socket_.close(ignored);
    deadline_.cancel();
    context_.onClosed();
}

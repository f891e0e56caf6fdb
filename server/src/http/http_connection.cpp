#include "http/http_connection.h"

#include "http/access_log.h"
#include "http/reply.h"
#include "http/router.h"
#include "http/worker_pool.h"


namespace {

// After refusing a request, what the client still sends is read and thrown away for this long,
// so that it receives the refusal instead of a reset.
constexpr std::chrono::seconds lingerTime{2};

asio::ip::address plainAddress(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

} // namespace

asio::ip::address peerAddress(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    return plainAddress(socket.remote_endpoint(error).address());
}

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const ConnectionContext& context)
    : socket_(std::move(socket)), deadline_(socket_.get_executor()), context_(context), peer_(peerAddress(socket_)),
      reader_(context.router, [this] {
          outbox_.emplace_back("HTTP/1.1 100 Continue\r\n\r\n");
          writeNext();
      }) {}

void HttpConnection::start() {
    idle_ = true;
    armDeadline(context_.ioTimeout);
    readMore();
}

void HttpConnection::drain() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->idle_) {
            self->close();
        }
    });
}

void HttpConnection::readMore() {
    if (inputBegin_ == inputEnd_) {
        inputBegin_ = inputEnd_ = 0;
    }
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(input_.data() + inputEnd_, input_.size() - inputEnd_),
                            [self](const asio::error_code& error, std::size_t length) {
                                // Closed meanwhile (a stop, a deadline): what came is not run.
                                if (error || self->closed_) {
                                    self->close();
                                    return;
                                }
                                self->idle_ = false;
                                self->inputEnd_ += length;
                                self->parseInput();
                            });
}

void HttpConnection::parseInput() {
    inputBegin_ += reader_.read(input_.data() + inputBegin_, inputEnd_ - inputBegin_);
    if (reader_.complete()) {
        dispatch();
        return;
    }
    if (reader_.failed()) {
        refuse(reader_.refusal());
        return;
    }
    inputBegin_ = inputEnd_ = 0;
    readMore();
}

std::string HttpConnection::clientAddress(const Request& request) const {
    if (!context_.trustedProxy || peer_ != *context_.trustedProxy) {
        return peer_.to_string();
    }
    // The proxy appends the address it saw; entries before it are the client's own say.
    const std::string forwarded = request.header("x-forwarded-for");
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
    Request request = reader_.take();
    request.clientAddress = clientAddress(request);
    auto pending = std::make_shared<PendingRequest>(
        PendingRequest{std::move(request), reader_.keepAlive(), std::chrono::steady_clock::now()});
    auto self = shared_from_this();
    WorkerPool& workers = reader_.route().outsideQueue ? context_.outsideQueue : context_.workers;
    if (workers.trySubmit([self, pending] { self->answer(*pending); })) {
        return;
    }
    // Refused before it is carried out, which is what lets the balancer try another instance.
    const Reply busy = Reply::unavailable();
    context_.accessLog.write(accessLogLine(pending->request.method, pending->request.path, busy.httpStatus, busy.code,
                                           std::chrono::steady_clock::duration::zero(),
                                           pending->request.clientAddress));
    const bool keepAlive = pending->keepAlive && !context_.draining;
    send(busy.httpMessage(keepAlive), keepAlive);
}

// On a worker thread: touches nothing of the connection but what is handed back to its executor.
void HttpConnection::answer(PendingRequest& pending) {
    const std::string method = pending.request.method;
    const std::string path = pending.request.path;
    const std::string address = pending.request.clientAddress;
    const Reply reply = context_.router.dispatch(std::move(pending.request));
    context_.accessLog.write(accessLogLine(method, path, reply.httpStatus, reply.code,
                                           std::chrono::steady_clock::now() - pending.started, address));
    // A stopping server says so in its last reply on each connection.
    const bool keepAlive = pending.keepAlive && !context_.draining;
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), bytes = reply.httpMessage(keepAlive), keepAlive]() mutable {
                   self->send(std::move(bytes), keepAlive);
               });
}

void HttpConnection::send(std::string bytes, bool keepAlive) {
    if (closed_) {
        return;
    }
    keepAlive_ = keepAlive;
    replyQueued_ = true;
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
        // A "100 Continue" written while the request is still in hand is not its reply.
        if (self->replyQueued_) {
            self->replyQueued_ = false;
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
    if (context_.draining) {
        // The client may have sent its next request already: closing on unread bytes would
        // reset the connection and could take the reply just written with it.
        discardInput();
        return;
    }
    if (!keepAlive_) {
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        close();
        return;
    }
    reader_.next();
    armDeadline(context_.ioTimeout);
    if (inputBegin_ < inputEnd_) {
        parseInput();  // a pipelined request is already here
    } else {
        idle_ = true;
        readMore();
    }
}

// Answers a request that cannot be read on; the connection ends after the reply.
void HttpConnection::refuse(const Reply& reply) {
    refused_ = true;
    const Request& request = reader_.request();
    context_.accessLog.write(accessLogLine(request.method.empty() ? "-" : request.method, request.path,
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
    context_.onClosed(this);
}

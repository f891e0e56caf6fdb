/*
 * Runs the accept loop on a background thread: serve() takes a connection and passes it to
 * answer(), which stores the body and then sends the reply. Test threads see progress through
 * bodies_, which shares mutex_ with holding_. The one condition variable, changed_, signals both a
 * new body and a release, so its waiters recheck their own predicate.
 */
#include "webhook_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

WebhookResponder::WebhookResponder(int status, bool hold) : status_(status), holding_(hold) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still zero, so bind() lets the kernel pick a free port and getsockname() writes
    // that choice back into address.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("webhook responder cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

WebhookResponder::~WebhookResponder() {
    // Must come before join(): the thread may be blocked in answer() waiting on holding_, and that
    // wait does not look at stopping_.
    release();
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<std::string> WebhookResponder::bodies() const {
    const std::lock_guard lock(mutex_);
    return bodies_;
}

bool WebhookResponder::waitForRequests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return bodies_.size() >= count; });
}

void WebhookResponder::release() {
    {
        const std::lock_guard lock(mutex_);
        holding_ = false;
    }
    changed_.notify_all();
}

void WebhookResponder::serve() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        // The 50 ms timeout lets an idle loop notice stopping_ without a connection arriving.
        if (::poll(&ready, 1, 50) == 1) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                answer(client);
                ::close(client);
            }
        }
    }
}

void WebhookResponder::answer(int client) {
    const timeval timeout{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    for (;;) {
        const auto headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const auto at = request.find("Content-Length: ");
            const std::size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
            // The 4 skips the blank-line separator: with headEnd 100 and length 5, at least 109
            // bytes must have arrived.
            if (request.size() >= headEnd + 4 + length) {
                std::unique_lock lock(mutex_);
                bodies_.push_back(request.substr(headEnd + 4, length));
                changed_.notify_all();
                // The body is already recorded, and waiting unlocks mutex_, so waitForRequests()
                // can succeed while the reply is held.
                changed_.wait(lock, [this] { return !holding_; });
                break;
            }
        }
        const auto n = ::recv(client, buffer, sizeof buffer, 0);
        // A closed connection, an error or the 5 s receive timeout ends here, with nothing
        // recorded or sent.
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string reply =
        "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

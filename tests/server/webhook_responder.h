#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP responder on 127.0.0.1 that stands in for an SMS gateway: it records each request
// body and answers every request with `status`.
class WebhookResponder {
public:
    explicit WebhookResponder(int status);
    ~WebhookResponder();
    WebhookResponder(const WebhookResponder&) = delete;
    WebhookResponder& operator=(const WebhookResponder&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> bodies() const;

private:
    void serve();
    void answer(int client);

    int status_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP responder on 127.0.0.1 that stands in for an SMS gateway: it records each request
// body and answers every request with `status`, one client at a time. A holding responder keeps
// each reply back until release(), so a test can keep a server's call to it waiting.
class WebhookResponder {
public:
    explicit WebhookResponder(int status, bool hold = false);
    ~WebhookResponder();
    WebhookResponder(const WebhookResponder&) = delete;
    WebhookResponder& operator=(const WebhookResponder&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> bodies() const;
    // Waits up to 10 s until `count` requests were received; false when they were not.
    bool waitForRequests(std::size_t count) const;
    // Lets every held and future reply go.
    void release();

private:
    void serve();
    void answer(int client);

    int status_;
    bool holding_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    mutable std::condition_variable changed_;
    std::thread thread_;
};

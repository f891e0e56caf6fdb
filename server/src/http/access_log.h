#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// One line per request: method, path (never the query, which may carry a number), HTTP status,
// envelope code, duration and client address. Headers and bodies, where tokens, codes and
// passwords travel, are never written.
std::string accessLogLine(const std::string& method, const std::string& path, int httpStatus, int code,
                          std::chrono::steady_clock::duration duration, const std::string& clientAddress);

// Writes lines to stderr from a thread of its own, in batches a few milliseconds apart. A request
// only appends to a buffer, so a slow or blocked stderr never holds up a reply, and a busy server
// pays one write and one wake-up per batch rather than per request.
class AccessLog {
public:
    AccessLog();
    ~AccessLog();  // writes what is still buffered
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void write(std::string line);  // `line` without its line feed

private:
    void drain();

    std::mutex mutex_;
    std::condition_variable pending_;
    std::string buffer_;
    bool stopping_ = false;
    std::thread writer_;
};

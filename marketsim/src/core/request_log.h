#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The latest market-data requests the simulator received, oldest first, so that client tests can
// compare the request texts their code sent. Safe to use from several threads.
class RequestLog {
public:
    struct Entry {
        std::string target;     // path and query exactly as received
        std::string userAgent;  // "" when the request had none
    };

    explicit RequestLog(std::size_t capacity = 1000) : capacity_(capacity) {}

    void record(Entry entry);
    std::vector<Entry> entries() const;
    void clear();

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
};

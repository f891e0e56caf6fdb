#pragma once

#include <chrono>
#include <cstdint>

// The server's notion of now, in whole seconds since 1970. Tests start the server with an offset
// to step past expiry times without waiting.
class Clock {
public:
    explicit Clock(std::chrono::seconds offset = {}) : offset_(offset) {}

    std::int64_t now() const {
        const auto since = std::chrono::system_clock::now().time_since_epoch() + offset_;
        return std::chrono::duration_cast<std::chrono::seconds>(since).count();
    }

private:
    std::chrono::seconds offset_;
};

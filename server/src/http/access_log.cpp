#include "http/access_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Buffered lines beyond this are dropped, so a stalled stderr cannot grow memory without end.
constexpr std::size_t bufferLimit = std::size_t{4} << 20;
// How long the writer lets lines gather before it writes them.
constexpr std::chrono::milliseconds gatherTime{10};

void writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

std::string accessLogLine(const std::string& method, const std::string& path, int httpStatus, int code,
                          std::chrono::steady_clock::duration duration, const std::string& clientAddress) {
    const double millis = std::chrono::duration<double, std::milli>(duration).count();
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", millis);
    // Control characters in a path could forge log lines; they are shown as '?'.
    std::string safePath = path;
    for (char& c : safePath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return "access " + method + " " + safePath + " " + std::to_string(httpStatus) + " code=" + std::to_string(code) +
           " " + timing + " " + clientAddress;
}

AccessLog::AccessLog() : writer_([this] { drain(); }) {}

AccessLog::~AccessLog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    pending_.notify_one();
    writer_.join();
}

void AccessLog::write(std::string line) {
    bool wasEmpty = false;
    {
        const std::lock_guard lock(mutex_);
        if (buffer_.size() + line.size() >= bufferLimit) {
            return;
        }
        wasEmpty = buffer_.empty();
        buffer_ += line;
        buffer_ += '\n';
    }
    // Only the first line of a batch wakes the writer; the rest ride along.
    if (wasEmpty) {
        pending_.notify_one();
    }
}

void AccessLog::drain() {
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        pending_.wait(lock, [this] { return stopping_ || !buffer_.empty(); });
        if (buffer_.empty()) {
            return;  // stopping, with everything written
        }
        if (!stopping_) {
            // Under load, lines of many requests go out in one write and one wake-up.
            lock.unlock();
            std::this_thread::sleep_for(gatherTime);
            lock.lock();
        }
        batch.swap(buffer_);
        lock.unlock();
        writeAll(batch);
        batch.clear();
        lock.lock();
    }
}

/*
 * Appends each code as one line to a private file, opened anew for every message.
 */
#include "account/outbox_sms_sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

void OutboxSmsSender::send(const std::string& telephone, const std::string& code, const std::string&) {
    const std::string line = telephone + " " + code + "\n";
    const std::lock_guard lock(mutex_);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot open the SMS outbox " + path_.string() + ": " + std::strerror(errno));
    }
    // A file that existed before with wider permissions is narrowed, as it holds live codes.
    ::fchmod(fd, 0600);
    const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
    // A short write counts as a failure too, and the descriptor is already closed by then.
    if (written != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("cannot write the SMS outbox " + path_.string());
    }
}

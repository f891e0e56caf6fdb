#include "crypto/secret_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error failure(const std::string& what, const std::filesystem::path& path) {
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

std::string readSecret(const std::filesystem::path& path, std::size_t size) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0) {
        throw failure("cannot read the secret", path);
    }
    // One byte more than expected shows a file that is too long.
    std::string secret(size + 1, '\0');
    std::size_t done = 0;
    while (done < secret.size()) {
        const auto n = ::read(file.get(), secret.data() + done, secret.size() - done);
        if (n < 0) {
            throw failure("cannot read the secret", path);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done != size) {
        throw std::runtime_error("the secret " + path.string() + " is damaged: expected " + std::to_string(size) +
                                 " bytes; restore it, or delete it to start afresh");
    }
    secret.resize(size);
    return secret;
}

// Writes a complete secret under a temporary name and links it into place, so that no reader
// ever sees a partial file and of two servers racing the first link wins.
void createSecret(const std::filesystem::path& path, std::size_t size) {
    std::string temporary = path.string() + ".XXXXXX";
    const FileDescriptor file(::mkstemp(temporary.data()));  // mode 0600
    if (file.get() < 0) {
        throw failure("cannot create the secret", path);
    }
    std::string secret(size, '\0');
    randombytes_buf(secret.data(), secret.size());
    const bool written = ::write(file.get(), secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                         ::fsync(file.get()) == 0;
    sodium_memzero(secret.data(), secret.size());
    const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        errno = error;
        throw failure("cannot write the secret", path);
    }
}

} // namespace

std::string loadOrCreateSecret(const std::filesystem::path& path, std::size_t size) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        createSecret(path, size);
    }
    return readSecret(path, size);
}

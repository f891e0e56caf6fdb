/*
 * Keeps PNG images on disk under names derived from their content. A save hashes the bytes,
 * returns at once when that name is already there, and otherwise writes and syncs a temporary file
 * before renaming it into place. Reading and removing first check that the name has the shape a
 * save produces, so no other path under or outside the folder is touched.
 */
#include "store/media_files.h"

#include "crypto/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

void writeAll(int fd, const std::string& bytes, const std::filesystem::path& path) {
    // One write may take fewer bytes than asked, so the loop goes on from where it stopped: if 6
    // of 10 bytes are taken, the next call starts at offset 6 with 4 left.
    for (std::size_t done = 0; done < bytes.size();) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

bool MediaFiles::isValidName(const std::string& name) {
    // 64 lowercase hex digits and the four characters of ".png" make 68. The size is tested first,
    // so end() - 4 stays within the string.
    return name.size() == 68 && name.ends_with(".png") &&
           std::all_of(name.begin(), name.end() - 4, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string MediaFiles::savePng(const std::string& bytes) {
    const std::string name = sha256Hex(bytes) + ".png";
    const auto path = dir_ / name;
    // The name is the hash of the content, so an existing file already holds these bytes.
    if (std::filesystem::exists(path)) {
        return name;
    }
    if (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create " + dir_.string() + ": " + std::strerror(errno));
    }
    // Written under a unique temporary name (mode 0600) and renamed, so a reader never sees half
    // a file.
    std::string temporary = (dir_ / (name + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a file in " + dir_.string() + ": " + std::strerror(errno));
    }
    // A file not known to be whole on disk is not kept: an avatar pointing at it could be
    // served cut short after a crash.
    try {
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) {
            throw std::runtime_error("cannot sync " + temporary + ": " + std::strerror(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        // Saved before the unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot close " + temporary + ": " + std::strerror(error));
    }
    std::error_code renamed;
    // Rename replaces a file already there, so two saves of the same image at once both succeed.
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot rename " + temporary + ": " + renamed.message());
    }
    return name;
}

std::optional<std::string> MediaFiles::read(const std::string& name) const {
    if (!isValidName(name)) {
        return std::nullopt;
    }
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void MediaFiles::remove(const std::string& name) {
    if (isValidName(name)) {
        std::error_code ignored;  // already gone is as good as deleted
        std::filesystem::remove(dir_ / name, ignored);
    }
}

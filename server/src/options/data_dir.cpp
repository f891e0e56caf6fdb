#include "options/data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace {

// An unset, empty or relative value does not count, as the XDG rules say.
std::filesystem::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

// The folder holds the database, the code key and the outbox: whoever else may read it could
// read those too.
void narrowToOwner(const std::filesystem::path& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read the mode of data folder " + dir.string() + ": " + std::strerror(errno));
    }
    const mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0) {
        return;
    }
    // A shared folder such as /tmp is no place for the data, and narrowing it would break others.
    if ((mode & S_ISVTX) != 0 || info.st_uid != ::geteuid()) {
        throw std::runtime_error("data folder " + dir.string() +
                                 " is shared with other users; give --data-dir a folder of its own");
    }
    if (::chmod(dir.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot narrow data folder " + dir.string() + ": " + std::strerror(errno));
    }
    char modes[32];
    std::snprintf(modes, sizeof modes, "from %04o to 0700", static_cast<unsigned>(mode));
    std::cerr << "lanxi-server: data folder " << dir.string() << " was open to other users; narrowed its mode "
              << modes << std::endl;
}

} // namespace

std::filesystem::path defaultDataDir() {
    if (const auto xdg = absoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg / "lanxi-server";
    }
    if (const auto home = absoluteFromEnv("HOME"); !home.empty()) {
        return home / ".local/share/lanxi-server";
    }
    throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}

void ensurePrivateDirectory(const std::filesystem::path& dir) {
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) {
        narrowToOwner(dir);
        return;
    }
    if (dir.has_parent_path()) {
        std::filesystem::create_directories(dir.parent_path(), error);
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create data folder " + dir.string() + ": " + std::strerror(errno));
    }
    if (!std::filesystem::is_directory(dir, error)) {
        throw std::runtime_error("data folder " + dir.string() + " is not a folder");
    }
}

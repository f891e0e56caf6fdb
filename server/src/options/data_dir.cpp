#include "options/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

#include "http/access_log.h"

#include <cstdio>

std::string accessLogLine(const std::string& method, const std::string& path, int httpStatus, int code,
                          std::chrono::steady_clock::duration duration) {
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
           " " + timing;
}

#pragma once

#include <chrono>
#include <string>

// One line per request, on stderr: method, path (never the query, which may carry a number),
// HTTP status, envelope code and duration. Headers and bodies, where tokens, codes and passwords
// travel, are never written.
std::string accessLogLine(const std::string& method, const std::string& path, int httpStatus, int code,
                          std::chrono::steady_clock::duration duration);

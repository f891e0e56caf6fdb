#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Dates on the wire and in the database are "yyyy-MM-dd" texts.

// The day a "yyyy-MM-dd" text names, or nothing when it is not one (a day that does not exist,
// such as 2023-02-29, included).
std::optional<std::chrono::sys_days> parseIsoDate(std::string_view text);
std::string isoDate(std::chrono::sys_days day);

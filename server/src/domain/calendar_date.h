#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates on the wire and in the database are "yyyy-MM-dd" texts.

// The day a "yyyy-MM-dd" text names, or nothing when it is not one (a day that does not exist,
// such as 2023-02-29, included).
std::optional<std::chrono::sys_days> parseIsoDate(std::string_view text);
std::string isoDate(std::chrono::sys_days day);
// The day `secondsSince1970` falls on in the server's time zone.
std::chrono::sys_days localDate(std::int64_t secondsSince1970);

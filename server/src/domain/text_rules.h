#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A mainland mobile number: "1", a digit from 3 to 9, nine more digits.
bool isMainlandMobile(std::string_view text);

// The number of characters (code points) in `text`, or nothing when it is not valid UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text);

// True when `text` holds nothing but spaces, tabs and line breaks.
bool isBlank(std::string_view text);

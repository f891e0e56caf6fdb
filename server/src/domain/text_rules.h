#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A mainland mobile number: "1", a digit from 3 to 9, nine more digits.
bool isMainlandMobile(std::string_view text);

// The number of characters (code points) in `text`, or nothing when it is not valid UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text);

// True when `text` holds nothing but spaces, tabs and line breaks.
bool isBlank(std::string_view text);

// Whether `text` may be stored as a user's free text: valid UTF-8 without NUL, other control
// characters (C0, DEL, C1) or bidirectional controls, which could hide or reorder what others
// read. A multi-line text may hold line feeds, carriage returns and tabs.
bool isPlainText(std::string_view text, bool multiLine);

// The first `count` characters of valid UTF-8 `text`, never half a character.
std::string firstCharacters(std::string_view text, std::size_t count);

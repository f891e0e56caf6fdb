#pragma once

#include <string>
#include <string_view>

// `text` fit for one line of a log: a backslash as "\\", a line break, tab or carriage return as
// "\n", "\t" or "\r", and any other control character (below 0x20, and 0x7F) as "\xHH", so that
// text a user typed can neither start a forged line nor hide what it holds. Other bytes, UTF-8
// included, stay as they are.
std::string escapedLogText(std::string_view text);

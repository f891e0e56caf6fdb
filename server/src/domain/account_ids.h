#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// An account id text names one bookkeeping account ("3") or several merged ones ("3,7,12"):
// decimal ids joined by "," with nothing else between them.
//
// The ids in the text's order. Throws Refusal 400 for an empty text, an empty part, anything but
// digits in a part (signs and spaces included), an id of 0 or beyond 64 bits, an id given twice,
// or more than maxMergedAccounts ids.
std::vector<std::int64_t> parseAccountIds(std::string_view text);

// Enough for any merged view a person makes, few enough that one request stays cheap.
constexpr std::size_t maxMergedAccounts = 50;

#pragma once

#include <string>
#include <string_view>

// Every price the server stores has at most 3 decimals. A longer one is rounded half-up, a tie
// going away from zero, on its decimal digits: a binary double would turn 1.0005 into 1.000.

// `decimal` ("-12.3456", "0.5", "7") rounded to exactly 3 decimals ("-12.346", "0.500", "7.000").
// Throws std::invalid_argument when it is not a plain decimal number: a market reply's "-", "",
// "1e5", "NaN".
std::string roundPrice(std::string_view decimal);

// The same for a computed price: its shortest decimal text, rounded. Throws std::invalid_argument
// for infinities and NaN.
std::string roundPrice(double price);

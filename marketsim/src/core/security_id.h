#pragma once

#include <optional>
#include <string>
#include <string_view>

// A market-data security id: a market number, ".", and the instrument code ("1.000300",
// "116.00700", "105.AAPL").
struct SecurityId {
    int market = 0;
    std::string code;

    // Nothing unless the text is 1 to 3 digits, ".", and 1 to 12 ASCII letters or digits.
    static std::optional<SecurityId> parse(std::string_view text);
    std::string text() const;
};

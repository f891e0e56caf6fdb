/*
 * Converts between the text form of a security id and its market number and code, checking the
 * whole text before building anything.
 */
#include "core/security_id.h"

#include <algorithm>
#include <cctype>
#include <charconv>

std::optional<SecurityId> SecurityId::parse(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 3) {
        return std::nullopt;
    }
    const std::string_view market = text.substr(0, dot);
    const std::string_view code = text.substr(dot + 1);
    const bool marketDigits =
        std::all_of(market.begin(), market.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    const bool codeAlnum = !code.empty() && code.size() <= 12 &&
                           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    if (!marketDigits || !codeAlnum) {
        return std::nullopt;
    }
    SecurityId id;
    // The result needs no check: the market is one to three digits by now, so it parses fully and
    // fits an int. Leading zeros are lost, so "001.A" comes back from text() as "1.A".
    std::from_chars(market.data(), market.data() + market.size(), id.market);
    id.code = std::string(code);
    return id;
}

std::string SecurityId::text() const {
    return std::to_string(market) + "." + code;
}

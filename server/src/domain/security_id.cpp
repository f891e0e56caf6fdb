/*
 * Judges security ids in two steps. isSecurityId looks only at the shape of the text, and
 * heldSecurityMarket builds on it, parsing the part before the dot and looking it up in the
 * markets table. So "999.ABC" is a security id but has no held market, while "116.00700" gives the
 * HK entry.
 */
#include "domain/security_id.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr std::size_t codeMax = 12;

constexpr std::array<SecurityMarket, 8> markets{{
    {0, "CN", "CNY"},    // Shenzhen and Beijing
    {1, "CN", "CNY"},    // Shanghai
    {150, "CN", "CNY"},  // over-the-counter funds
    {116, "HK", "HKD"},
    {128, "HK", "HKD"},  // Hong Kong shares traded through the Connect
    {105, "US", "USD"},  // NASDAQ
    {106, "US", "USD"},  // NYSE
    {107, "US", "USD"},  // NYSE American
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Plain ASCII ranges keep the answer independent of the locale.
bool isCodeCharacter(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

std::span<const SecurityMarket> searchedMarkets() {
    // The span views the static table, so it stays valid for the whole run.
    return markets;
}

bool isSecurityId(std::string_view text) {
    const auto dot = text.find('.');
    // An empty market must be refused here, because all_of is true for an empty range. A second
    // dot lands in the code, where isCodeCharacter refuses it.
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view market = text.substr(0, dot);
    const std::string_view code = text.substr(dot + 1);
    return std::all_of(market.begin(), market.end(), isDigit) && !code.empty() && code.size() <= codeMax &&
           std::all_of(code.begin(), code.end(), isCodeCharacter);
}

std::optional<SecurityMarket> heldSecurityMarket(std::string_view text) {
    if (!isSecurityId(text)) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(0, text.find('.'));
    int number = -1;
    // Digits too many for an int give an error, not a wrapped number.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // "01.600519" names no market the search gives, though it reads as 1.
    if (error != std::errc{} || end != digits.data() + digits.size() || std::to_string(number) != digits) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(markets.begin(), markets.end(), [&](const SecurityMarket& m) { return m.number == number; });
    return found == markets.end() ? std::nullopt : std::optional(*found);
}

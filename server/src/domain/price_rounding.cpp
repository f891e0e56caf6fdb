/*
 * Rounds prices on their decimal text. The text overload strips the sign, validates, joins the
 * digits without the point, rounds that digit string and puts point and sign back. The double
 * overload only produces text and hands it over, so both follow one rule.
 */
#include "domain/price_rounding.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t decimals = 3;

// True for empty text too, so roundPrice tests for an empty whole part or fraction itself.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Adds one to the last digit of `digits`, carrying leftwards; "999" becomes "1000".
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was 9 and is now 0.
    digits.insert(digits.begin(), '1');
}

} // namespace

std::string roundPrice(std::string_view decimal) {
    const std::string_view original = decimal;
    const bool negative = decimal.starts_with('-');
    if (negative) {
        decimal.remove_prefix(1);
    }
    const auto point = decimal.find('.');
    const std::string_view whole = decimal.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : decimal.substr(point + 1);
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction) ||
        (point != std::string_view::npos && fraction.empty())) {
        throw std::invalid_argument("not a decimal price: \"" + std::string(original) + "\"");
    }
    // The number as whole digits scaled by 10^3, then rounded on the first dropped digit.
    std::string scaled(whole);
    scaled += fraction.substr(0, decimals);
    // "12.3" becomes "12300"; the min keeps the count from wrapping when the fraction is longer
    // than three digits.
    scaled.append(decimals - std::min(decimals, fraction.size()), '0');
    // The first dropped digit alone decides half-up: "12.3456" is "12345" with 6 dropped, giving
    // "12346".
    if (fraction.size() > decimals && fraction[decimals] >= '5') {
        increment(scaled);
    }
    // Trims leading zeros but leaves one digit before the point: "0500" stays whole for "0.500",
    // and "007000" becomes "7000".
    const std::size_t firstNonZero = std::min(scaled.find_first_not_of('0'), scaled.size() - decimals - 1);
    scaled.erase(0, firstNonZero);
    // Keeps "-0.0004" from coming out as "-0.000".
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + scaled.substr(0, scaled.size() - decimals) + "." +
           scaled.substr(scaled.size() - decimals);
}

std::string roundPrice(double price) {
    if (!std::isfinite(price)) {
        throw std::invalid_argument("not a finite price");
    }
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, price, std::chars_format::fixed);
    // Fixed notation of a huge value, such as 1e100 with its 101 digits, does not fit the buffer
    // and ends here.
    if (error != std::errc{}) {
        throw std::invalid_argument("price out of range");
    }
    return roundPrice(std::string_view(text, end - text));
}

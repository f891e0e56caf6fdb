/*
 * Does decimal arithmetic on signed 128-bit counts of billionths. Products, quotients and rounding
 * take the sign off, work on unsigned magnitudes and put the sign back in signedRaw, so a tie
 * moves away from zero on both sides. Sums and differences stay on the signed counts. Text comes
 * in through split, which checks its form, and goes out through rounded and digitsOf. Unusable
 * text gives an empty result, whereas arithmetic that leaves the range throws.
 */
#include "domain/money.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

using Magnitude = unsigned __int128;

// All bits set, shifted right once, is 2^127 - 1. signedRaw therefore refuses the magnitude 2^127
// for a negative amount too.
constexpr Magnitude signedMax = static_cast<Magnitude>(-1) >> 1;

// Multiplies without an overflow check: the largest exponent used here is 15 + 9 = 24, and 10^38
// still fits.
constexpr Magnitude powerOfTen(int exponent) {
    Magnitude value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= 10;
    }
    return value;
}

constexpr Magnitude unit = powerOfTen(Money::scale);

void checkDecimals(int decimals) {
    if (decimals < 0 || decimals > Money::scale) {
        throw std::invalid_argument("decimals out of range");
    }
}

// Subtracting from zero in unsigned arithmetic is right even for -2^127, whose signed negation
// would overflow.
Magnitude magnitudeOf(__int128 raw) {
    return raw < 0 ? Magnitude(0) - static_cast<Magnitude>(raw) : static_cast<Magnitude>(raw);
}

// The signed raw value of a magnitude, refusing what does not fit.
__int128 signedRaw(Magnitude magnitude, bool negative) {
    if (magnitude > signedMax) {
        throw std::overflow_error("amount out of range");
    }
    const auto value = static_cast<__int128>(magnitude);
    return negative ? -value : value;
}

// `magnitude` ÷ `divisor`, the quotient rounded half-up.
Magnitude divideRounded(Magnitude magnitude, Magnitude divisor) {
    const Magnitude quotient = magnitude / divisor;
    const Magnitude remainder = magnitude % divisor;
    // Comparing with what is left of the divisor avoids doubling the remainder, which could
    // overflow. For 7 ÷ 2 the remainder 1 reaches 2 - 1, so 3 becomes 4.
    return remainder >= divisor - remainder ? quotient + 1 : quotient;
}

Magnitude checkedMultiply(Magnitude a, Magnitude b) {
    Magnitude product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        throw std::overflow_error("amount out of range");
    }
    return product;
}

Magnitude checkedAdd(Magnitude a, Magnitude b) {
    Magnitude sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        throw std::overflow_error("amount out of range");
    }
    return sum;
}

std::string digitsOf(Magnitude value) {
    std::string digits;
    // The body runs at least once, so that zero gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// True for an empty text as well, so split has to test for a missing whole part itself.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A plain decimal text cut into its parts.
struct DecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

std::optional<DecimalText> split(std::string_view text) {
    DecimalText parts;
    if (text.starts_with('-')) {
        parts.negative = true;
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    parts.whole = text.substr(0, point);
    if (point != std::string_view::npos) {
        parts.fraction = text.substr(point + 1);
        // Once "1." is refused here, an empty fraction can only mean that there was no point.
        if (parts.fraction.empty()) {
            return std::nullopt;
        }
    }
    if (parts.whole.empty() || !allDigits(parts.whole) || !allDigits(parts.fraction)) {
        return std::nullopt;
    }
    return parts;
}

} // namespace

Money Money::whole(std::int64_t units) {
    // Cannot overflow: a 64-bit count times 10^9 stays below 2^93.
    return Money(static_cast<__int128>(units) * static_cast<__int128>(unit));
}

std::optional<Money> Money::parse(std::string_view text) {
    const auto digits = fractionDigits(text);
    if (!digits || *digits > scale) {
        return std::nullopt;
    }
    // At most nine decimals are left by now, so nothing is rounded.
    return parseRounded(text, scale);
}

std::optional<Money> Money::parseRounded(std::string_view text, int decimals) {
    checkDecimals(decimals);
    const auto parts = split(text);
    if (!parts) {
        return std::nullopt;
    }
    std::string_view whole = parts->whole;
    // Leading zeros do not count towards the digit limit. A whole part of zeros only is emptied,
    // as min turns "not found" into its length, and then reads as 0.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() > static_cast<std::size_t>(maxWholeDigits)) {
        return std::nullopt;
    }
    // The number in units of 10^-decimals, from the whole digits and the kept decimals; the first
    // dropped decimal decides the rounding.
    Magnitude kept = 0;
    for (const char c : whole) {
        kept = kept * 10 + static_cast<Magnitude>(c - '0');
    }
    for (int i = 0; i < decimals; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Decimals the text lacks count as zeros: "1.5" kept to 3 decimals becomes 1500.
        kept = kept * 10 + (at < parts->fraction.size() ? static_cast<Magnitude>(parts->fraction[at] - '0') : 0);
    }
    const std::size_t firstDropped = static_cast<std::size_t>(decimals);
    // Looking at one digit is enough for half-up. "1.0049" at 2 decimals drops a 4 first and stays
    // 1.00, where going through 1.005 would give 1.01.
    if (parts->fraction.size() > firstDropped && parts->fraction[firstDropped] >= '5') {
        ++kept;
    }
    // Rounding up may carry into one more whole digit (999…9.9996 → 1000…0), which parse would
    // then refuse to read back.
    if (kept >= powerOfTen(maxWholeDigits + decimals)) {
        return std::nullopt;
    }
    return Money(signedRaw(kept * powerOfTen(scale - decimals), parts->negative));
}

std::optional<int> Money::fractionDigits(std::string_view text) {
    const auto parts = split(text);
    if (!parts) {
        return std::nullopt;
    }
    return static_cast<int>(parts->fraction.size());
}

Money Money::ratio(Money numerator, Money denominator, int decimals) {
    checkDecimals(decimals);
    if (denominator.isZero()) {
        throw std::domain_error("division by zero");
    }
    // Both counts are in billionths, so the unit cancels out and n ÷ d is the plain quotient.
    const Magnitude n = magnitudeOf(numerator.raw_);
    const Magnitude d = magnitudeOf(denominator.raw_);
    // Long division, one decimal at a time, so that no intermediate grows beyond ten times the
    // denominator.
    Magnitude quotient = n / d;
    Magnitude remainder = n % d;
    // Each turn appends one decimal. 2 ÷ 3 at 2 decimals goes 0, 6, 66 with 2/3 of a step left
    // over, which then rounds up to 67, that is 0.67.
    for (int i = 0; i < decimals; ++i) {
        remainder = checkedMultiply(remainder, 10);
        quotient = checkedAdd(checkedMultiply(quotient, 10), remainder / d);
        remainder %= d;
    }
    if (remainder >= d - remainder) {
        quotient = checkedAdd(quotient, 1);
    }
    const Magnitude scaled = checkedMultiply(quotient, powerOfTen(scale - decimals));
    return Money(signedRaw(scaled, numerator.isNegative() != denominator.isNegative()));
}

Money Money::operator+(Money other) const {
    __int128 sum = 0;
    if (__builtin_add_overflow(raw_, other.raw_, &sum)) {
        throw std::overflow_error("amount out of range");
    }
    return Money(sum);
}

Money Money::operator-(Money other) const {
    __int128 difference = 0;
    if (__builtin_sub_overflow(raw_, other.raw_, &difference)) {
        throw std::overflow_error("amount out of range");
    }
    return Money(difference);
}

Money Money::operator-() const {
    // Goes through the checked subtraction, so the lowest value throws instead of overflowing.
    return Money() - *this;
}

Money Money::operator*(Money other) const {
    Magnitude a = magnitudeOf(raw_);
    Magnitude b = magnitudeOf(other.raw_);
    if (a < b) {
        std::swap(a, b);
    }
    // a·b / 10^9 = high·b + low·b / 10^9 with a = high·10^9 + low: only the second term has a
    // fraction to round, and with b the smaller factor it cannot overflow unless the product does.
    const Magnitude high = a / unit;
    const Magnitude low = a % unit;
    // With 1.5 × 0.000000001, a is 1500000000 and b is 1: high·b gives 1, the low half rounds up
    // to 1, and the result is 0.000000002.
    const Magnitude product = checkedAdd(checkedMultiply(high, b), divideRounded(checkedMultiply(low, b), unit));
    return Money(signedRaw(product, isNegative() != other.isNegative()));
}

Money Money::operator/(Money other) const {
    return ratio(*this, other);
}

Money& Money::operator+=(Money other) {
    return *this = *this + other;
}

Money& Money::operator-=(Money other) {
    return *this = *this - other;
}

Money Money::rounded(int decimals) const {
    checkDecimals(decimals);
    // The step is one unit of the last decimal kept. For 1.005 at 2 decimals it is 10^7: 100 steps
    // and exactly half of one remain, giving 101 steps or 1.01.
    const Magnitude step = powerOfTen(scale - decimals);
    return Money(signedRaw(divideRounded(magnitudeOf(raw_), step) * step, isNegative()));
}

std::string Money::text(int decimals) const {
    const Money shown = rounded(decimals);
    const Magnitude magnitude = magnitudeOf(shown.raw_);
    // The sign is read after rounding, so -0.004 at 2 decimals gives "0.00".
    std::string result = shown.isNegative() ? "-" : "";
    result += digitsOf(magnitude / unit);
    if (decimals > 0) {
        // Adding a whole unit puts a 1 in front that keeps the leading zeros, and substr takes it
        // off again: 0.05 gives 1050000000, then "050000000". The digits cut off below are zeros,
        // as the amount is already rounded.
        const std::string fraction = digitsOf(magnitude % unit + unit).substr(1);
        result += "." + fraction.substr(0, static_cast<std::size_t>(decimals));
    }
    return result;
}

std::string Money::exact() const {
    std::string result = text(scale);
    if (result.find('.') != std::string::npos) {
        // The point stops the trimming, so "100.000000000" shrinks to "100." and keeps its whole
        // zeros.
        result.erase(result.find_last_not_of('0') + 1);
        if (result.ends_with('.')) {
            result.pop_back();
        }
    }
    return result;
}

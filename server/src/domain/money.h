#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An exact decimal amount: a count of billionths (10^-9) in a 128-bit integer. Amounts, prices,
// quantities and FX rates are all Money, so that 0.1 + 0.2 is 0.3 and nothing is ever a binary
// double.
//
// Texts are plain decimals: an optional "-", one or more digits, and optionally "." followed by
// one or more digits. "1e3", "", "1.", ".5", "+1", "--1", " 1", "1,0", "nan" and "inf" are not
// amounts. At most 15 digits before the point are accepted. Results may grow to about ±1.7·10^29
// (any sum of parsed amounts, a quantity times a price); arithmetic that would leave that range
// throws std::overflow_error.
//
// Rounding, wherever it happens, is half-up with a tie going away from zero: 1.005 → 1.01,
// -1.005 → -1.01.
class Money {
public:
    static constexpr int scale = 9;
    static constexpr int maxWholeDigits = 15;

    Money() = default;

    // A whole number of units.
    static Money whole(std::int64_t units);

    // The amount a plain decimal text names, exactly; nothing when it is not one, has more than
    // `scale` decimals or is too large.
    static std::optional<Money> parse(std::string_view text);

    // The same, but any number of decimals is accepted and rounded to `decimals` (0..scale) on
    // the text's own digits, so that a long market price is rounded once and never twice.
    static std::optional<Money> parseRounded(std::string_view text, int decimals);

    // The number of digits after the point in a text `parse` accepts ("12.340" → 3, "7" → 0);
    // nothing when the text is not a plain decimal. Form checks such as "at most 3 decimals"
    // count what was typed, trailing zeros included.
    static std::optional<int> fractionDigits(std::string_view text);

    // `numerator` ÷ `denominator` rounded to `decimals` (0..scale) in one step. Throws
    // std::domain_error when the denominator is zero.
    static Money ratio(Money numerator, Money denominator, int decimals = scale);

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    // The product, rounded to `scale` decimals.
    Money operator*(Money other) const;
    // The quotient, rounded to `scale` decimals (ratio with the full scale).
    Money operator/(Money other) const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);

    friend bool operator==(Money, Money) = default;
    friend std::strong_ordering operator<=>(Money, Money) = default;

    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }
    bool isPositive() const { return raw_ > 0; }

    // The nearest double, for statistics and charts, where an amount need not stay exact.
    double toDouble() const { return static_cast<double>(raw_) / 1e9; }

    // The amount rounded to `decimals` (0..scale).
    Money rounded(int decimals) const;

    // Exactly `decimals` digits after the point (none and no point for 0), rounded; never
    // "-0.00": an amount that rounds to zero is shown without a sign.
    std::string text(int decimals) const;

    // The amount with as many decimals as it needs: trailing zeros and a bare point trimmed
    // ("12.5", "-3", "0"). This is how amounts are stored.
    std::string exact() const;

private:
    explicit Money(__int128 raw) : raw_(raw) {}

    __int128 raw_ = 0;
};

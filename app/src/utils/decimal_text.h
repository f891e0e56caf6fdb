#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

// An exact decimal number read from what the user typed: every digit is kept, so that sums and
// differences of entered figures are the ones the user reads (64.4 + 35.6 is 100, never a hair
// above it as in binary floating point). Field checks compare these, never doubles.
//
// A text is a number when, blanks around it ignored, it is an optional "+" or "-", digits with at
// most one "." and at least one digit on a side of it, and an optional exponent: "e" or "E", an
// optional sign and digits. Only the ASCII digits count. "1e3", ".5", "5." and " -2 " are numbers;
// "", "e3", "1.2.3", "1e" and "１" are not, and neither is one that, written as whole digits times
// a power of ten, needs a power beyond ±maxExponent (no field holds such a figure; the bound keeps
// every sum small).
class DecimalText {
public:
    static constexpr int maxExponent = 9999;

    DecimalText() = default;  // zero
    explicit DecimalText(qint64 whole);

    static std::optional<DecimalText> parse(QStringView text);

    DecimalText operator+(const DecimalText &other) const;
    DecimalText operator-(const DecimalText &other) const;
    DecimalText operator-() const;
    // The exact product: a quantity times a price is worth every digit of both.
    DecimalText operator*(const DecimalText &other) const;

    friend bool operator==(const DecimalText &, const DecimalText &) = default;
    friend std::strong_ordering operator<=>(const DecimalText &a, const DecimalText &b);

    [[nodiscard]] bool isZero() const { return digits_.isEmpty(); }
    [[nodiscard]] bool isNegative() const { return negative_; }

    // Rounded to `decimals` places, a tie away from zero: 87.5 → 88, -87.5 → -88.
    [[nodiscard]] DecimalText rounded(int decimals = 0) const;
    // Plain decimal notation with at least `minDecimals` places and no more than it needs:
    // "10", "12.5", "-0.05"; with minDecimals 1, "10.0".
    [[nodiscard]] QString toString(int minDecimals = 0) const;
    // The nearest double, for a figure that goes on as a JSON number.
    [[nodiscard]] double toDouble() const;

private:
    // Strips leading and trailing zeros (the latter into the exponent); zero has no sign.
    void normalize();
    // The magnitudes compared, signs aside.
    static std::strong_ordering compareMagnitude(const DecimalText &a, const DecimalText &b);

    bool negative_ = false;
    QByteArray digits_;    // ASCII digits, most significant first, no leading or trailing zeros
    qint64 exponent_ = 0;  // the value is digits_ × 10^exponent_
};

/*
 * Does exact decimal arithmetic on strings of digits with a sign and a power of ten. Parsing,
 * adding, multiplying and rounding build raw digits and then call normalize, which gives each
 * value a single form; equality, ordering and toString rely on that form. The digit helpers know
 * no sign or point: their callers align the operands and choose the sign.
 */
#include "utils/decimal_text.h"

#include <QList>
#include <algorithm>

namespace {

// QChar::isDigit would also accept the digits of other scripts, which parse must refuse.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digit strings, most significant first, of the same alignment (the same power of ten at the end).
QByteArray addDigits(const QByteArray &a, const QByteArray &b) {
    QByteArray sum;
    int carry = 0;
    // The loop runs on while a carry is left, so the sum can be one digit longer than its
    // operands: 95 + 7 gives 2, then 0, then 1, hence "102". An empty string counts as zero.
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        const int digit = (i >= 0 ? a[i] - '0' : 0) + (j >= 0 ? b[j] - '0' : 0) + carry;
        sum.prepend(char('0' + digit % 10));
        carry = digit / 10;
    }
    return sum;
}

// a − b for a ≥ b.
QByteArray subtractDigits(const QByteArray &a, const QByteArray &b) {
    // The result keeps the length of a, leading zeros included: 100 − 7 gives "093", which the
    // caller normalizes.
    QByteArray difference(a.size(), '0');
    int borrow = 0;
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0; --i, --j) {
        int digit = (a[i] - '0') - (j >= 0 ? b[j] - '0' : 0) - borrow;
        borrow = digit < 0 ? 1 : 0;
        difference[i] = char('0' + digit + 10 * borrow);
    }
    return difference;
}

// The product of two digit strings, schoolbook fashion.
QByteArray multiplyDigits(const QByteArray &a, const QByteArray &b) {
    // Column i + j + 1 gathers the digit products and the carries are settled afterwards; column 0
    // is room for the last carry. 12 × 15 gathers 0, 1, 7, 10 and becomes "0180".
    QList<int> sums(a.size() + b.size(), 0);
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            sums[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    }
    QByteArray product(sums.size(), '0');
    int carry = 0;
    for (qsizetype k = sums.size() - 1; k >= 0; --k) {
        const int digit = sums[k] + carry;
        product[k] = char('0' + digit % 10);
        carry = digit / 10;
    }
    return product;
}

}  // namespace

DecimalText::DecimalText(qint64 whole) : negative_(whole < 0) {
    // The sign is cut from the text, since negating the smallest qint64 would overflow.
    digits_ = QByteArray::number(whole);
    if (negative_)
        digits_.remove(0, 1);
    normalize();
}

std::optional<DecimalText> DecimalText::parse(QStringView text) {
    text = text.trimmed();
    qsizetype i = 0;
    // Past the end this gives a null character, which matches none of the tests below, so each
    // scan stops there by itself.
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k] : QChar(); };
    DecimalText number;
    if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
        number.negative_ = text[i++] == QLatin1Char('-');
    qsizetype fraction = 0;  // digits after the point
    bool point = false;
    // A second point stops the scan, and the text left over then fails the check that all of it
    // was read.
    for (; isDigit(at(i)) || (at(i) == QLatin1Char('.') && !point); ++i) {
        if (at(i) == QLatin1Char('.'))
            point = true;
        else {
            number.digits_.append(char(at(i).unicode()));
            fraction += point ? 1 : 0;
        }
    }
    if (number.digits_.isEmpty())
        return std::nullopt;
    qint64 exponent = 0;
    if (at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E')) {
        ++i;
        const bool negative = at(i) == QLatin1Char('-');
        if (at(i) == QLatin1Char('+') || negative)
            ++i;
        if (!isDigit(at(i)))
            return std::nullopt;
        // Held just past any exponent that could still come back into range with the digits.
        const qint64 cap = qint64(maxExponent) + text.size() + 1;
        // The cap also keeps exponent * 10 from overflowing, however many digits follow.
        for (; isDigit(at(i)); ++i)
            exponent = std::min(cap, exponent * 10 + (at(i).unicode() - '0'));
        if (negative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    // "12.50e3" has digits 1250, two of them after the point, so its exponent is 3 − 2 = 1;
    // normalized, it is 125 × 10^2. The range is checked after that, so "0e99999" passes as plain
    // zero.
    number.exponent_ = exponent - fraction;
    number.normalize();
    if (number.exponent_ > maxExponent || number.exponent_ < -maxExponent)
        return std::nullopt;
    return number;
}

// The defaulted equality compares the fields one by one, so equal values must have equal fields:
// 1.50 arrives as 150 × 10^-2 and becomes 15 × 10^-1, the same as 1.5. Digits that are all zeros
// end up empty, which is what isZero tests.
void DecimalText::normalize() {
    const qsizetype leading = std::find_if(digits_.cbegin(), digits_.cend(), [](char c) { return c != '0'; }) - digits_.cbegin();
    digits_.remove(0, leading);
    qsizetype trailing = 0;
    while (trailing < digits_.size() && digits_[digits_.size() - 1 - trailing] == '0')
        ++trailing;
    digits_.chop(trailing);
    exponent_ += trailing;
    if (digits_.isEmpty()) {
        negative_ = false;
        exponent_ = 0;
    }
}

std::strong_ordering DecimalText::compareMagnitude(const DecimalText &a, const DecimalText &b) {
    if (a.isZero() || b.isZero())
        return b.isZero() <=> a.isZero();
    // The power of ten just above the leading digit decides; then the digits, which carry no
    // trailing zeros, so that one that continues another is the larger.
    const qint64 topA = a.digits_.size() + a.exponent_;
    const qint64 topB = b.digits_.size() + b.exponent_;
    // 99 has its top at 2 + 0 = 2 and 100, held as the digit 1 with exponent 2, at 1 + 2 = 3, so
    // 100 is larger although its digit is smaller.
    if (topA != topB)
        return topA <=> topB;
    return std::lexicographical_compare_three_way(a.digits_.cbegin(), a.digits_.cend(), b.digits_.cbegin(),
                                                  b.digits_.cend());
}

std::strong_ordering operator<=>(const DecimalText &a, const DecimalText &b) {
    // With unlike signs the negative one is less; zero counts as not negative.
    if (a.negative_ != b.negative_)
        return b.negative_ <=> a.negative_;
    const std::strong_ordering magnitude = DecimalText::compareMagnitude(a, b);
    return a.negative_ ? 0 <=> magnitude : magnitude;
}

DecimalText DecimalText::operator+(const DecimalText &other) const {
    if (other.isZero())
        return *this;
    if (isZero())
        return other;
    // Both at the smaller power of ten.
    const qint64 exponent = std::min(exponent_, other.exponent_);
    // For 1000 + 0.5 the common exponent is -1: "1" gains four zeros, and "10000" + "5" gives
    // 10005 × 10^-1.
    const QByteArray a = digits_ + QByteArray(exponent_ - exponent, '0');
    const QByteArray b = other.digits_ + QByteArray(other.exponent_ - exponent, '0');
    DecimalText sum;
    sum.exponent_ = exponent;
    if (negative_ == other.negative_) {
        sum.negative_ = negative_;
        sum.digits_ = addDigits(a, b);
    } else {
        // subtractDigits needs the larger magnitude first, and the result takes that one's sign.
        // Equal magnitudes leave only zeros, whose sign normalize clears.
        const bool larger = compareMagnitude(*this, other) >= 0;
        sum.negative_ = larger ? negative_ : other.negative_;
        sum.digits_ = larger ? subtractDigits(a, b) : subtractDigits(b, a);
    }
    sum.normalize();
    return sum;
}

DecimalText DecimalText::operator-(const DecimalText &other) const { return *this + -other; }

DecimalText DecimalText::operator*(const DecimalText &other) const {
    DecimalText product;
    if (isZero() || other.isZero())
        return product;
    product.negative_ = negative_ != other.negative_;
    product.digits_ = multiplyDigits(digits_, other.digits_);
    product.exponent_ = exponent_ + other.exponent_;
    product.normalize();
    return product;
}

DecimalText DecimalText::operator-() const {
    DecimalText negated = *this;
    // Zero must stay without a sign, or it would not equal a plain zero.
    negated.negative_ = !negative_ && !isZero();
    return negated;
}

DecimalText DecimalText::rounded(int decimals) const {
    const qint64 dropped = -qint64(decimals) - exponent_;  // digits to drop at the end
    if (dropped <= 0)
        return *this;
    // How many leading digits survive. 87.5 to 0 places drops one of its three digits and keeps
    // "87". A negative count means that the value is below a tenth of the last place, so the
    // result is zero.
    const qint64 kept = digits_.size() - dropped;
    DecimalText result;
    result.negative_ = negative_;
    result.exponent_ = -decimals;
    result.digits_ = digits_.left(std::max<qint64>(kept, 0));
    // The first dropped digit alone decides, as the sign is held apart. With nothing kept, 0.05 to
    // one place still becomes 0.1, because adding "1" to an empty string gives "1".
    if (kept >= 0 && digits_[kept] >= '5')
        result.digits_ = addDigits(result.digits_, "1");
    result.normalize();
    return result;
}

QString DecimalText::toString(int minDecimals) const {
    QByteArray whole = "0";
    QByteArray fraction;
    if (exponent_ >= 0 && !isZero())
        whole = digits_ + QByteArray(exponent_, '0');
    else if (exponent_ < 0) {
        // 12.5 is 125 with one place, split into "12" and "5"; 0.05 is 5 with two places, so the
        // whole part stays "0" and the fraction is padded to "05".
        const qsizetype places = -exponent_;
        if (places < digits_.size())
            whole = digits_.left(digits_.size() - places);
        fraction = QByteArray(std::max<qsizetype>(places - digits_.size(), 0), '0') + digits_.right(std::min(places, digits_.size()));
    }
    if (fraction.size() < minDecimals)
        fraction.append(QByteArray(minDecimals - fraction.size(), '0'));
    QByteArray text = negative_ ? QByteArray("-") : QByteArray();
    text += whole;
    if (!fraction.isEmpty())
        text += '.' + fraction;
    return QString::fromLatin1(text);
}

double DecimalText::toDouble() const {
    if (isZero())
        return 0;
    QByteArray text = negative_ ? QByteArray("-") : QByteArray();
    // One conversion from the full text rounds once; scaling a double by a power of ten could
    // round several times.
    text += digits_ + 'e' + QByteArray::number(exponent_);
    return text.toDouble();
}

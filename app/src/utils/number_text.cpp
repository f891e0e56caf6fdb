/*
 * Turns doubles into plain decimal text and groups such text by thousands. Grouping works on the
 * characters alone, so it never rounds a digit.
 */
#include "utils/number_text.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

QString numberText(double value) {
    // Infinity and NaN have no fixed notation, so they take Qt's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    // Plain notation of a double is at most about 330 characters (1e308, or 5e-324).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString withThousandsSeparators(const QString &text) {
    static const QRegularExpression plainNumber(QStringLiteral("^([+-]?)(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch parts = plainNumber.match(text);
    if (!parts.hasMatch())
        return text;
    QString whole = parts.captured(2);
    // Working from the right keeps the positions still to come valid: 2804246 gets a comma at 4,
    // then at 1, giving 2,804,246.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return parts.captured(1) + whole + parts.captured(3);
}

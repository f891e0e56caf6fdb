#include "utils/number_text.h"

#include <charconv>
#include <cmath>

QString numberText(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    // Plain notation of a double is at most about 330 characters (1e308, or 5e-324).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

/*
 * Names currencies, trims and checks amounts as text, and recognises mobile numbers. Amounts stay
 * strings throughout, so what the user typed is not altered by a conversion to double.
 */
#include "utils/string_extensions.h"

#include <QRegularExpression>

namespace StringUtils {

// An empty code counts as CNY; codes are compared exactly, so lower case is unsupported.
QString currencyName(const QString &code) {
    if (code.isEmpty() || code == QLatin1String("CNY"))
        return QStringLiteral("人民币");
    if (code == QLatin1String("HKD"))
        return QStringLiteral("港币");
    if (code == QLatin1String("USD"))
        return QStringLiteral("美元");
    return QStringLiteral("不支持的货币");
}

// 1.50 becomes 1.5 and 2.00 becomes 2, while 100 and "5." come back unchanged.
QString removeZeroForDecimal(const QString &text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot == text.size() - 1)
        return text;
    qsizetype end = text.size();
    while (end > dot + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == dot + 1)
        --end;  // no digit left after the point: the point goes too
    return text.left(end);
}

// True means the text is refused: 1.234 passes, 1.2345 has four characters after the point and
// does not.
bool isInValidateDecimal(const QString &text) {
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.toDouble(&ok);
    if (!ok)
        return true;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot >= 0 && text.size() - dot - 1 > 3;
}

// The length test also rejects a number followed by a newline, which the pattern's `$` alone would
// accept.
bool isChinaPhoneNumber(const QString &text) { return text.size() == 11 && hasMatch(text); }

bool hasMatch(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^1[3-9][0-9]{9}$"));
    return pattern.match(text).hasMatch();
}

}  // namespace StringUtils

#pragma once

#include <QString>

// Helpers on texts: currency names, amounts typed by the user, mobile numbers.
namespace StringUtils {

QString currencyName(const QString &code);
QString removeZeroForDecimal(const QString &text);
bool isInValidateDecimal(const QString &text);
bool isChinaPhoneNumber(const QString &text);
bool hasMatch(const QString &text);

}  // namespace StringUtils

#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

// Opens the address in the system's default browser; shows "不支持打开此链接" when it cannot.
void openUrl(const QString &url);

// A real number from a JSON value: null gives 0.0, a number itself, anything else its text
// read as a decimal number (0.0 when that text is not a number).
double getDoubleFrom(const QJsonValue &value);

// Whether the market refreshes run now: Monday to Friday, 09:00–15:59 and 21:00–05:59.
bool inTradeTime();
bool inTradeTime(const QDateTime &localTime);

// What the mainland market is doing at this local time, as the dashboard shows beside its clock:
// "休市" at weekends, and from the open on a weekday whose latest session (when known) is an
// earlier day; "未开盘" before 09:30; "交易中" 09:30–11:30 and 13:00–15:00; "午间休市" between
// them; "已收盘" from 15:00.
QString marketSessionText(const QDateTime &localTime, const QDate &latestSession = {});

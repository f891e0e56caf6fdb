/*
 * Opens links, reads numbers from loosely typed JSON and judges the market's state from a local
 * time. The time functions take the weekday and clock as given, without converting time zones, so
 * the caller must pass the zone it means.
 */
#include "utils/utils.h"

#include <QDesktopServices>
#include <QUrl>

#include "utils/clock.h"
#include "utils/show_toast.h"

void openUrl(const QString &url) {
    if (!QDesktopServices::openUrl(QUrl(url)))
        showErrorToast(QStringLiteral("不支持打开此链接"));
}

double getDoubleFrom(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined())
        return 0.0;
    if (value.isDouble())
        return value.toDouble();
    // Numbers sent as strings end here; spaces around them are dropped, so " 12.5 " gives 12.5.
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    return text.trimmed().toDouble();
}

bool inTradeTime() { return inTradeTime(clock_now::now()); }

bool inTradeTime(const QDateTime &localTime) {
    const int weekday = localTime.date().dayOfWeek();
    if (weekday > Qt::Friday)
        return false;
    const int hour = localTime.time().hour();
    // The last two tests form one night range across midnight.
    return (hour >= 9 && hour < 16) || hour >= 21 || hour < 6;
}

QString marketSessionText(const QDateTime &localTime, const QDate &latestSession) {
    const QTime time = localTime.time();
    if (localTime.date().dayOfWeek() > Qt::Friday)
        return QStringLiteral("休市");
    if (time < QTime(9, 30))
        return QStringLiteral("未开盘");
    // Tested only after 09:30, since before the open an earlier latest session is normal. Later it
    // means no trading today, as on a holiday; without a valid date the clock alone decides.
    if (latestSession.isValid() && latestSession < localTime.date())
        return QStringLiteral("休市");
    if (time < QTime(11, 30))
        return QStringLiteral("交易中");
    if (time < QTime(13, 0))
        return QStringLiteral("午间休市");
    return time < QTime(15, 0) ? QStringLiteral("交易中") : QStringLiteral("已收盘");
}

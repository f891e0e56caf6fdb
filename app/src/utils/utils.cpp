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
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    return text.trimmed().toDouble();
}

bool inTradeTime() { return inTradeTime(clock_now::now()); }

bool inTradeTime(const QDateTime &localTime) {
    const int weekday = localTime.date().dayOfWeek();
    if (weekday > Qt::Friday)
        return false;
    const int hour = localTime.time().hour();
    return (hour >= 9 && hour < 16) || hour >= 21 || hour < 6;
}

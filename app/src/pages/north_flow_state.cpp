/*
 * Loads the money flow records, converts them to the form the chart shows and signals the change.
 * Loading replaces the whole list, while the static helpers work on their arguments alone and
 * decide conversion, labelling and texts.
 */
#include "pages/north_flow_state.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "confi.h"
#include "service/eastmoney_api.h"
#include "utils/guarded.h"

namespace {

const QString dateKey = QStringLiteral("TRADE_DATE");
const QString amountKey = QStringLiteral("NET_DEAL_AMT");

std::optional<QJsonObject> converted(QJsonObject record) {
    // Only the first ten characters count, so "2024-03-07 00:00:00" is read as 2024-03-07.
    const QDate day = QDate::fromString(record.value(dateKey).toString().left(10), confi::inputFormat);
    const QJsonValue amount = record.value(amountKey);
    if (!day.isValid() || !amount.isDouble())
        return std::nullopt;
    // The service counts in millions of yuan; the chart shows 亿 with one decimal.
    record.insert(dateKey, day.toString(confi::inputFormat));
    // For example, 1234.5 becomes 12.345, then 123.45 before rounding to 123, and ends as 12.3.
    record.insert(amountKey, std::round(amount.toDouble() / 100.0 * 10.0) / 10.0);
    return record;
}

}  // namespace

QCoro::Task<> NorthMoneyFlowState::getData() {
    const QJsonArray received = co_await guarded(this, getNorthMoneyFlow);
    // One unreadable record empties the whole list, so the chart never shows a series with a day
    // silently left out.
    records_ = convertRecords(received).value_or(QJsonArray());
    Q_EMIT changed();
}

// Records of the same date keep the order they came in, and an empty input gives an empty array,
// not nullopt.
std::optional<QJsonArray> NorthMoneyFlowState::convertRecords(const QJsonArray &received) {
    QList<QJsonObject> records;
    for (const QJsonValue &value : received) {
        const auto record = converted(value.toObject());
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    // The date texts are "yyyy-MM-dd", so their order is the dates' order.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(dateKey).toString() < b.value(dateKey).toString();
    });
    QJsonArray sorted;
    for (const QJsonObject &record : records)
        sorted.append(record);
    return sorted;
}

bool NorthMoneyFlowState::isLabelled(qsizetype index, qsizetype count) {
    // With 12 records this labels 0, 5, 10 and 11.
    return index % 5 == 0 || index > count - 3;
}

QString NorthMoneyFlowState::dayLabel(const QDate &day, const QDate &today) {
    if (day.year() == today.year())
        return QStringLiteral("%1-%2").arg(day.month()).arg(day.day());
    return day.toString(confi::inputFormat);
}

QString NorthMoneyFlowState::tooltipText(const QJsonObject &record) {
    return record.value(dateKey).toString() + QStringLiteral("  ") +
           QString::number(record.value(amountKey).toDouble(), 'f', 1) + QStringLiteral("亿");
}

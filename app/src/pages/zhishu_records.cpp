/*
 * Reads loosely typed JSON values, where a figure may come as a number, a text or null, and turns
 * them into numbers, cell texts and a row order. Sorting reads values through the same numberOf
 * that is open to other code, so a numeric text ranks as its number. Unusable input yields empty
 * results instead of errors.
 */
#include "pages/zhishu_records.h"

#include <QJsonArray>
#include <algorithm>

#include "registry.h"
#include "service/http_service.h"
#include "utils/number_text.h"

namespace zhishu {

std::optional<double> numberOf(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString valueText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    return value.isDouble() ? numberText(value.toDouble()) : QStringLiteral("0");
}

QString figureText(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ? QStringLiteral("-") : valueText(value);
}

namespace {

// Negative when a comes before b in ascending order, with rows without a value lowest.
int compareValues(const QJsonValue &a, const QJsonValue &b) {
    // If only a is missing the result is 0 - 1 = -1, so a is lower; if both are, 1 - 1 = 0 makes
    // them equal.
    const bool aMissing = a.isNull() || a.isUndefined();
    const bool bMissing = b.isNull() || b.isUndefined();
    if (aMissing || bMissing)
        return int(bMissing) - int(aMissing);
    const std::optional<double> x = numberOf(a);
    const std::optional<double> y = numberOf(b);
    if (x && y)
        return *x < *y ? -1 : *x > *y ? 1 : 0;
    return a.toVariant().toString().compare(b.toVariant().toString());
}

}  // namespace

void sortRows(QList<QJsonObject> &rows, const QString &key, bool ascending) {
    // Testing order > 0 for descending, instead of reversing an ascending result, lets rows with
    // equal values keep their former order both ways.
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const int order = compareValues(a.value(key), b.value(key));
        return ascending ? order < 0 : order > 0;
    });
}

QList<QJsonObject> objectsOf(const QJsonValue &list) {
    QList<QJsonObject> rows;
    // An element that is not an object becomes an empty record, so positions still match the list.
    for (const QJsonValue &row : list.toArray())
        rows.append(row.toObject());
    return rows;
}

QCoro::Task<QList<QJsonObject>> loadIndexSummaries() {
    const QJsonValue reply = co_await Registry::find<HttpService>().get(QStringLiteral("/touzi/zhishu/simple_list"));
    co_return objectsOf(reply);
}

QJsonObject emptyShouyiData() {
    const QJsonObject values{{QStringLiteral("columns"), QJsonArray()}, {QStringLiteral("data"), QJsonArray()}};
    return {{QStringLiteral("chart_data"),
             QJsonObject{{QStringLiteral("huice_dates"), QJsonArray()}, {QStringLiteral("huice_values"), values}}},
            {QStringLiteral("huice_stat"), QJsonArray()}};
}

QString shouyiHelpText() { return QStringLiteral("收益数据是使用周线行情计算，与实际收益存在少量误差"); }

}  // namespace zhishu

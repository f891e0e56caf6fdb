#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Record helpers the index screens share: figures as the tables show them, the one row order of
// their sortable tables, the index summaries, and the empty returns-chart data.
namespace zhishu {

// A figure read as a number: a number, or a text that reads as one; nothing for null or missing.
std::optional<double> numberOf(const QJsonValue &value);

// A figure as received, in its plain decimal text; null or missing shows "0".
QString valueText(const QJsonValue &value);

// A figure of an index table: as valueText, but null or missing shows "-", so that a figure not
// published is not read as a zero.
QString figureText(const QJsonValue &value);

// Orders `rows` by `key`. Numbers compare numerically and texts by their characters' codes; a
// row without a value counts as lower than every value, so it comes last when descending.
void sortRows(QList<QJsonObject> &rows, const QString &key, bool ascending);

// The rows of a JSON list, each an object.
QList<QJsonObject> objectsOf(const QJsonValue &list);

// GET "/touzi/zhishu/simple_list": `bdid`, `name` and `code` of every index; no data reads as none.
QCoro::Task<QList<QJsonObject>> loadIndexSummaries();

// Returns-chart data with no dates, columns or statistics.
QJsonObject emptyShouyiData();

// The "业绩表现" help text of every returns card.
QString shouyiHelpText();

}  // namespace zhishu

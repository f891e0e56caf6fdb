#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

// The market data client: one GET to the market-data service per call, through
// OutNetwordHttpService, keeping nothing between calls. Apart from query_finance_item_price,
// every operation throws RequestFailed on a failed request or a reply without the expected object.

// Quote records (`f2`, `f3`, `f12`, …) of the security ids joined by ","; null when the reply has
// `data` but no `diff`.
QCoro::Task<QJsonValue> getHangqingData(QString secids);

// The latest price of `secid` as the shortest decimal text that reads back as the same number
// ("3456.78", "12.0"); "" on any failure.
QCoro::Task<QString> query_finance_item_price(QString secid);

// Today's turnover of the Shanghai and Shenzhen markets together, in 亿, as a whole number text.
QCoro::Task<QString> getChengjiaoData();

// Today's one-minute fund-flow kline texts, oldest first.
QCoro::Task<QJsonArray> getZijinData();

// Daily kline texts of `secid` from `begin` to `end` ("yyyyMMdd"), the last `limit` of them,
// oldest first; empty when the service has none.
QCoro::Task<QJsonArray> getDailyKlines(QString secid, QString begin, QString end, int limit);

// Northbound net buying of the latest 100 trading days, newest first.
QCoro::Task<QJsonArray> getNorthMoneyFlow();

// Suggestion records for the text as typed; empty when there are none.
QCoro::Task<QJsonArray> searchSuggest(QString input);

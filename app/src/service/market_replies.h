#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// Reading the market-data service's replies. Each reader takes a reply as the transport gives it
// (decoded JSON, or the body text when it was not labelled JSON) and returns what its request
// stands for; a reply without the expected object throws RequestFailed. Qt Core only.
namespace market_replies {

// A JSON body, object or array. Throws RequestFailed when it is not JSON.
QJsonValue decodeJson(const QByteArray &body);

// The latest price (`f43` scaled by `f59` decimals) as the shortest decimal text, "12.0" when whole.
QString priceOf(const QJsonValue &reply);
// The two markets' turnover (`f6`) together, in 亿, as a whole number text.
QString turnoverOf(const QJsonValue &reply);
// The quote records under data.diff; null when `data` has no `diff`.
QJsonValue quotesOf(const QJsonValue &reply);
// The fund-flow kline texts under data.klines.
QJsonArray fundFlowKlinesOf(const QJsonValue &reply);
// The daily kline texts under data.klines; empty when `data` is null.
QJsonArray dailyKlinesOf(const QJsonValue &reply);
// The northbound records under result.data; the data centre labels its JSON as text.
QJsonArray northboundOf(const QJsonValue &reply);
// The suggestion records under QuotationCodeTable.Data; the search host labels its JSON as text.
QJsonArray suggestionsOf(const QJsonValue &reply);

}  // namespace market_replies

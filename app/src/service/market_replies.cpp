/*
 * Picks the wanted values out of market-data replies and keeps no state. The outer object is
 * required, and replyObject and objectAt throw without it; the arrays inside are read leniently,
 * so a missing or mistyped one counts as empty. Numbers go through numberAt, which is strict
 * again.
 */
#include "service/market_replies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <string>

#include "service/request_failed.h"
#include "utils/number_text.h"

namespace market_replies {

namespace {

QJsonObject replyObject(const QJsonValue &reply) {
    if (!reply.isObject())
        throw RequestFailed("the reply is not a JSON object");
    return reply.toObject();
}

// The object under `key`; a reply without it is a failed request.
QJsonObject objectAt(const QJsonValue &reply, const char *key) {
    const QJsonValue value = replyObject(reply).value(QLatin1String(key));
    if (!value.isObject())
        throw RequestFailed(std::string("the reply has no ") + key);
    return value.toObject();
}

// The data centre and the search host label their JSON as text.
QJsonValue decodedText(const QJsonValue &reply) {
    // A reply that already arrived as JSON passes unchanged, so either labelling works.
    return reply.isString() ? decodeJson(reply.toString().toUtf8()) : reply;
}

double numberAt(const QJsonObject &record, const char *key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (!value.isDouble())
        throw RequestFailed(std::string(key) + " is not a number");
    return value.toDouble();
}

// The shortest decimal that reads back as the same double, with ".0" for a whole number.
QString decimalText(double value) {
    // Finite inputs can still fail: with f59 = -400 the power of ten underflows to 0 and the
    // division gives infinity or NaN.
    if (!std::isfinite(value))
        throw RequestFailed("the price is not a finite number");
    QString text = numberText(value);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

QJsonValue decodeJson(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw RequestFailed("the reply is not valid JSON: " + error.errorString().toStdString());
    // A document that parsed without error holds an array or an object, so no third case is
    // needed.
    if (document.isArray())
        return document.array();
    return document.object();
}

// With f43 = 345678 and f59 = 2 this is 345678 / 100, giving "3456.78".
QString priceOf(const QJsonValue &reply) {
    const QJsonObject data = objectAt(reply, "data");
    // f59 decimals; a whole f59 gives an exact power of ten, so one pow serves every case.
    return decimalText(numberAt(data, "f43") / std::pow(10.0, numberAt(data, "f59")));
}

QString turnoverOf(const QJsonValue &reply) {
    const QJsonArray diff = objectAt(reply, "data").value(QLatin1String("diff")).toArray();
    // Also catches a diff that is absent or not an array, since that reads as empty. Records after
    // the second are ignored.
    if (diff.size() < 2)
        throw RequestFailed("the turnover reply has fewer than two records");
    const double yuan = numberAt(diff[0].toObject(), "f6") + numberAt(diff[1].toObject(), "f6");
    // A sum of 1234560000000 becomes 12345.6 and is rounded to "12346".
    return QString::number(std::llround(yuan / 100000000));
}

QJsonValue quotesOf(const QJsonValue &reply) {
    const QJsonValue diff = objectAt(reply, "data").value(QLatin1String("diff"));
    return diff.isUndefined() ? QJsonValue(QJsonValue::Null) : diff;
}

QJsonArray fundFlowKlinesOf(const QJsonValue &reply) {
    return objectAt(reply, "data").value(QLatin1String("klines")).toArray();
}

QJsonArray dailyKlinesOf(const QJsonValue &reply) {
    // objectAt is avoided for `data` because null is a valid answer here; toObject() turns it into
    // an empty object and so into an empty array.
    return replyObject(reply).value(QLatin1String("data")).toObject().value(QLatin1String("klines")).toArray();
}

QJsonArray northboundOf(const QJsonValue &reply) {
    return objectAt(decodedText(reply), "result").value(QLatin1String("data")).toArray();
}

QJsonArray suggestionsOf(const QJsonValue &reply) {
    return objectAt(decodedText(reply), "QuotationCodeTable").value(QLatin1String("Data")).toArray();
}

}  // namespace market_replies

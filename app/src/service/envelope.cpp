/*
 * Sorts a backend reply body into one outcome by its numeric code and fills in only the value or
 * the message that outcome uses. Nothing here throws or shows anything.
 */
#include "service/envelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include "utils/number_text.h"

namespace {

QString messageText(const QJsonValue &message) {
    if (message.isNull() || message.isUndefined())
        return QStringLiteral("服务繁忙，请稍后再试");
    if (message.isString())
        return message.toString();
    if (message.isDouble())
        return numberText(message.toDouble());
    if (message.isBool())
        return message.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Only an object or array gets this far, so its compact JSON becomes the text.
    return QString::fromUtf8(QJsonDocument::fromVariant(message.toVariant()).toJson(QJsonDocument::Compact));
}

// A missing code, a text such as "200" or a fraction such as 200.5 gives -1, which read() treats
// as refused.
int codeOf(const QJsonObject &envelope) {
    const QJsonValue code = envelope.value(QLatin1String("code"));
    return code.isDouble() ? code.toInt(-1) : -1;
}

}  // namespace

Envelope Envelope::read(const QByteArray &body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return {};
    const QJsonObject envelope = document.object();
    switch (codeOf(envelope)) {
    case 200: {
        // Presence alone marks a paged list: has_next = false still returns the whole envelope.
        const QJsonValue hasNext = envelope.value(QLatin1String("has_next"));
        if (!hasNext.isUndefined() && !hasNext.isNull())
            return {Outcome::Value, envelope, {}};
        const QJsonValue data = envelope.value(QLatin1String("data"));
        return {Outcome::Value, data.isUndefined() ? QJsonValue(QJsonValue::Null) : data, {}};
    }
    case 401:
        return {Outcome::LoggedOut, {}, {}};
    default:
        return {Outcome::Refused, {}, messageText(envelope.value(QLatin1String("message")))};
    }
}

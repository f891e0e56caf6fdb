#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A text as a JSON string literal, quotes and escapes included.
QString jsonString(const QString &text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QString orderedJsonObject(const QList<std::pair<QString, QString>> &members) {
    QStringList parts;
    for (const auto &[key, value] : members)
        parts << jsonString(key) + QLatin1Char(':') + jsonString(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

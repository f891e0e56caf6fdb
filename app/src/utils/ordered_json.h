#pragma once

#include <QList>
#include <QString>
#include <utility>

// A JSON object of texts with its members in the given order (QJsonObject sorts its keys).
QString orderedJsonObject(const QList<std::pair<QString, QString>> &members);

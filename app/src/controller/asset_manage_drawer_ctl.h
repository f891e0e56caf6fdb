#pragma once

#include <QList>
#include <QObject>
#include <QString>

// What the asset management drawer is open for: "add" or another mode, and the tags chosen.
class AssetManageDrawerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString mode = QStringLiteral("add");
    QList<qint64> tagIds;
};

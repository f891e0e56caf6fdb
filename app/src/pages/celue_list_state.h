#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

// The strategy catalogue: up to 100 strategies as the backend publishes them.
class CeNueListState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends the request; then ends the pull-down and takes the rows.
    QCoro::Task<> _loadData();

    [[nodiscard]] const QList<QJsonObject> &rows() const { return rows_; }

Q_SIGNALS:
    void changed();
    // The request of a load succeeded: the pull-down indicator can end.
    void refreshEnded();

private:
    QList<QJsonObject> rows_;
};

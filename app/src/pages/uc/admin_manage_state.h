#pragma once

#include <QJsonObject>
#include <QObject>
#include <qcoro/qcorotask.h>

// The backend's job status as last loaded, and the calls that start its maintenance jobs.
class AdminManageState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the dashboard; `pulled` when a pull-down asked for it, whose indicator then ends.
    // A failed load keeps what was shown.
    QCoro::Task<> loadDashbord(bool pulled);
    // Starts the job at `path` now; says "操作成功" once the backend took it.
    QCoro::Task<> doCall(QString path);

    [[nodiscard]] const QJsonObject &dashboard() const { return dashboard_; }
    [[nodiscard]] const QJsonObject &status() const { return status_; }

Q_SIGNALS:
    void changed();
    // A load that a pull-down started succeeded: its indicator can end.
    void refreshEnded();

private:
    QJsonObject dashboard_;
    QJsonObject status_;
};

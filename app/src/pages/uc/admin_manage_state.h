#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

// The backend's job status as last loaded, and the calls that start its maintenance jobs. After a
// start the status is loaded again, and again every `followMs` while a job shows as running or
// queued, so that the console shows how the run it started ended without a pull.
class AdminManageState : public QObject {
    Q_OBJECT
public:
    static constexpr int followMs = 1000;

    explicit AdminManageState(QObject *parent = nullptr);

    // Loads the dashboard; `pulled` when a pull-down asked for it, whose indicator then ends.
    // A failed load keeps what was shown.
    QCoro::Task<> loadDashbord(bool pulled);
    // Starts the job at `path` now; says "操作成功" once the backend took it, then follows the
    // status until no job runs.
    QCoro::Task<> doCall(QString path);

    [[nodiscard]] const QJsonObject &dashboard() const { return dashboard_; }
    [[nodiscard]] const QJsonObject &status() const { return status_; }
    // Whether the status shows a job running or waiting for its turn.
    [[nodiscard]] bool jobsUnfinished() const;

Q_SIGNALS:
    void changed();
    // A load that a pull-down started succeeded: its indicator can end.
    void refreshEnded();

private:
    QJsonObject dashboard_;
    QJsonObject status_;
    bool following_ = false;  // a job started here has not been seen to end yet
    QTimer follow_;
};

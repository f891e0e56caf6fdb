/*
 * Loads the job status, starts jobs and polls while a started job is unfinished. Starting a job
 * sets the following flag and loads at once; each load then either arms the timer for the next one
 * or clears the flag.
 */
#include "pages/uc/admin_manage_state.h"

#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"

AdminManageState::AdminManageState(QObject *parent) : QObject(parent) {
    // Single-shot, so the next wait begins only after an answer and a slow backend does not pile
    // up timed loads.
    follow_.setSingleShot(true);
    follow_.setInterval(followMs);
    connect(&follow_, &QTimer::timeout, this, [this] { loadDashbord(false); });
}

QCoro::Task<> AdminManageState::loadDashbord(bool pulled) {
    const QJsonValue payload =
        co_await guarded(this, [] { return Registry::find<HttpService>().post(QStringLiteral("/manage/dashbord")); });
    if (pulled)
        Q_EMIT refreshEnded();
    dashboard_ = payload.toObject();
    status_ = dashboard_.value(QLatin1String("status")).toObject();
    // Once cleared, the flag stays off until doCall() sets it, so jobs started elsewhere are not
    // polled.
    following_ = following_ && jobsUnfinished();
    if (following_)
        follow_.start();
    Q_EMIT changed();
}

QCoro::Task<> AdminManageState::doCall(QString path) {
    co_await guarded(this, [&path] { return Registry::find<HttpService>().post(path); });
    showToastForAllPlatform(QStringLiteral("操作成功"));
    following_ = true;
    // Drops a pending timed load, as the load below takes over the polling.
    follow_.stop();
    co_await loadDashbord(false);
}

bool AdminManageState::jobsUnfinished() const {
    // The backend's words for a run that has not ended: "运行中", and "已排队" for one waiting.
    for (const QJsonValue &text : status_) {
        const QString value = text.toString();
        if (value.contains(QStringLiteral("运行中")) || value.contains(QStringLiteral("已排队")))
            return true;
    }
    return false;
}

#include "pages/uc/admin_manage_state.h"

#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"

QCoro::Task<> AdminManageState::loadDashbord(bool pulled) {
    const QJsonValue payload =
        co_await guarded(this, [] { return Registry::find<HttpService>().post(QStringLiteral("/manage/dashbord")); });
    if (pulled)
        Q_EMIT refreshEnded();
    dashboard_ = payload.toObject();
    status_ = dashboard_.value(QLatin1String("status")).toObject();
    Q_EMIT changed();
}

QCoro::Task<> AdminManageState::doCall(QString path) {
    co_await guarded(this, [&path] { return Registry::find<HttpService>().post(path); });
    showToastForAllPlatform(QStringLiteral("操作成功"));
}

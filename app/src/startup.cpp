#include "startup.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "build_settings.h"
#include "controller/asset_manage_drawer_ctl.h"
#include "controller/shouyili_daterange_ctl.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "registry.h"
#include "repository/local_stores.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
#include "utils/first_paint.h"
#include "utils/windows.h"
#include "widgets/toast.h"

namespace {

// The stored user may have been dropped while the credential store opened (no login behind it).
void followStoredUser() {
    auto &users = Registry::find<UserInfoController>();
    const UserInfo stored = userinfo_storage::getUserInfo();
    if (stored != users.user())
        users.setUser(stored);
}

}  // namespace

QWidget *createMainWindow() {
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    Registry::put(std::make_unique<Toast>(window));
    return window;
}

QCoro::Task<> initServices() {
    auto http = std::make_unique<HttpService>();
    http->init(QString::fromUtf8(build_settings::apiBaseUrl));
    Registry::put(std::move(http));
    auto market = std::make_unique<OutNetwordHttpService>();
    market->init();
    Registry::put(std::move(market));
    co_return;
}

void initControllers() {
    Registry::put(std::make_unique<UserInfoController>()).onInit();
    Registry::put(std::make_unique<SmsCodeController>());
    Registry::put(std::make_unique<ShouyiliDateRangeController>());
    Registry::put(std::make_unique<AssetManageDrawerController>());
}

void showMyApp(QWidget *window) { window->layout()->addWidget(new MyApp(window)); }

QCoro::Task<QWidget *> startApplication(QString dataDir) {
    // The window closes itself when the user closes it, which may happen during any co_await.
    QPointer<QWidget> window = createMainWindow();
    WindowUtil::init(window);
    registerLocalStores(dataDir);
    co_await initServices();
    if (!window)
        co_return nullptr;
    initControllers();
    showMyApp(window);
    // The first frame needs nothing from the credential store; requests wait until it is open.
    const bool shown = co_await firstPaintOf(window);
    if (!shown)
        co_return nullptr;
    co_await openCredentialStore();
    followStoredUser();
    co_return window;
}

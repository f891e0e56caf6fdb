#include "controller/userinfo_ctl.h"

#include <QPointer>

#include "confi.h"
#include "controller/sms_code_ctl.h"
#include "navigator.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "utils/clock.h"

namespace {

bool refreshIsDue() {
    const std::optional<QDateTime> last = token_storage::getLastRefreshTokenTime();
    if (!last)
        return true;
    // Whole days from the stored date's midnight to now, rounded toward zero.
    return last->secsTo(clock_now::now()) / (24 * 3600) >= 2;
}

QString today() { return clock_now::now().date().toString(confi::inputFormat); }

QString profilePath() { return QStringLiteral("/usercenter/profile"); }
QString refreshPath() { return QStringLiteral("/auth/token/refresh"); }
QString logoutPath() { return QStringLiteral("/auth/logout"); }
QString textPlain() { return QStringLiteral("text/plain"); }

}  // namespace

void UserInfoController::onInit() {
    setUser(userinfo_storage::getUserInfo());
    refreshToken();
}

void UserInfoController::setUser(const UserInfo &user) {
    user_ = user;
    Q_EMIT userChanged();
}

QCoro::Task<> UserInfoController::refreshToken() {
    co_await token_storage::whenReady();  // the stored login, which start-up opens after the first paint
    if (!isLogin() || !refreshIsDue())
        co_return;
    const QString refresh = token_storage::getRefreshToken();
    if (refresh.isEmpty())
        co_return;
    const QPointer<UserInfoController> self(this);
    const quint64 login = login_;
    const QJsonValue tokens =
        co_await Registry::find<HttpService>().post(refreshPath(), QJsonValue(refresh), {}, textPlain());
    if (!self || login != login_)
        co_return;  // logged out meanwhile: these tokens belong to an ended login
    token_storage::setTokenInfo(tokens);
    token_storage::setLastRefreshTokenTime(today());
}

QCoro::Task<> UserInfoController::refreshUserInfo() {
    const QPointer<UserInfoController> self(this);
    const quint64 login = login_;
    const QJsonValue profile = co_await Registry::find<HttpService>().get(profilePath());
    if (!self || login != login_)
        co_return;  // logged out meanwhile: the profile must not log the user in again
    userinfo_storage::setUserInfo(profile);
    setUser(userinfo_storage::getUserInfo());
}

void UserInfoController::logout() {
    // Taken before the stores are cleared: the backend ends this login with it. Logging out
    // itself never waits for the network.
    if (const QString token = token_storage::getToken(); !token.isEmpty())
        Registry::find<HttpService>().postAndForget(logoutPath(), token);
    ++login_;
    userinfo_storage::clean();
    // The login form shared with the SMS input keeps nothing of this user: the next person starts empty.
    if (auto *sms = Registry::tryFind<SmsCodeController>())
        sms->reset({});
    setUser(UserInfo());
    Registry::find<Navigator>().offAllNamed(QStringLiteral("/"));
}

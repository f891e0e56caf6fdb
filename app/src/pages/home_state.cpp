#include "pages/home_state.h"

#include "controller/userinfo_ctl.h"
#include "registry.h"

namespace {

HomeState::Body bodyFor(int index, bool loggedIn) {
    switch (index) {
    case 1: return HomeState::Body::DataTools;
    case 2: return HomeState::Body::Strategies;
    case 3: return loggedIn ? HomeState::Body::Accounts : HomeState::Body::ProductIntroduction;
    default: return loggedIn ? HomeState::Body::MarketTabs : HomeState::Body::MarketDashboard;
    }
}

}  // namespace

HomeState::HomeState(QObject *parent)
    : QObject(parent), users_(Registry::find<UserInfoController>()), title_(tabTitle(0)),
      body_(bodyFor(0, users_.isLogin())), shownLogin_(users_.isLogin()) {
    connect(&users_, &UserInfoController::userChanged, this, &HomeState::followUser);
}

QString HomeState::tabTitle(int index) {
    static const QStringList titles = {QStringLiteral("行情中心"), QStringLiteral("数据工具"),
                                       QStringLiteral("交易策略"), QStringLiteral("理财记账")};
    return titles.value(index);
}

bool HomeState::showsTitleBar() const { return !(tabIndex_ == 0 && users_.isLogin()); }

void HomeState::onTabChanged(int index) {
    tabIndex_ = index;
    title_ = tabTitle(index);
    shownLogin_ = users_.isLogin();
    body_ = bodyFor(index, shownLogin_);
    Q_EMIT changed();
}

void HomeState::followUser() {
    // Only a change between visitor and user changes a page; a reloaded profile changes none.
    const bool login = users_.isLogin();
    if (login == shownLogin_)
        return;
    shownLogin_ = login;
    // A logout replaces the whole stack with a new shell: this one builds nothing more.
    if (!login)
        return;
    body_ = bodyFor(tabIndex_, true);
    Q_EMIT changed();
}

#include "controller/userinfo_ctl.h"

#include "repository/userinfo_storage.h"

void UserInfoController::onInit() { setUser(userinfo_storage::getUserInfo()); }

void UserInfoController::setUser(const UserInfo &user) {
    user_ = user;
    Q_EMIT userChanged();
}

#pragma once

#include <QJsonValue>

#include "repository/user_info.h"

// The stored user record: the profile object under "user_info" in the key-value store.
namespace userinfo_storage {

UserInfo getUserInfo();
void setUserInfo(const QJsonValue &user);
bool isLogin();
void clean();

}  // namespace userinfo_storage

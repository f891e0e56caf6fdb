#pragma once

#include <QObject>

#include "repository/user_info.h"

// The current user, observable by every screen that shows it.
class UserInfoController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs when start-up registers the controller: takes the stored user.
    void onInit();

    [[nodiscard]] const UserInfo &user() const { return user_; }
    void setUser(const UserInfo &user);
    [[nodiscard]] bool isLogin() const { return user_.isLogin(); }

Q_SIGNALS:
    void userChanged();

private:
    UserInfo user_;
};

#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include "repository/user_info.h"

// The current user, observable by every screen that shows it; refreshes the login tokens at
// start-up, reloads the profile after every change to it, and logs out.
class UserInfoController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs when start-up registers the controller: takes the stored user and starts the token
    // refresh without waiting for it.
    void onInit();

    [[nodiscard]] const UserInfo &user() const { return user_; }
    void setUser(const UserInfo &user);
    [[nodiscard]] bool isLogin() const { return user_.isLogin(); }

    // Refreshes the tokens from the second calendar day after the last refresh on.
    QCoro::Task<> refreshToken();
    QCoro::Task<> refreshUserInfo();
    void logout();

Q_SIGNALS:
    void userChanged();

private:
    UserInfo user_;
    // Counts logouts: a refresh or profile reload that started before the last one stores nothing.
    quint64 login_ = 0;
};

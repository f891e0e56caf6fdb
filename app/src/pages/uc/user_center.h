#pragma once

#include <QWidget>

class QVBoxLayout;
class UserInfoController;

// The user centre, in the home drawer and at "/uc": who is logged in (or "去登录"), the reading
// and feedback rows, the administration console for the administrator, and logout.
class UserCenterPage : public QWidget {
    Q_OBJECT
public:
    explicit UserCenterPage(UserInfoController &users, QWidget *parent = nullptr);

Q_SIGNALS:
    // A tap opened something in front of the user centre; the drawer that holds it closes.
    void leaving();

private:
    void rebuild();
    QWidget *loggedInHead();
    void openRoute(const QString &route);
    void confirmLogout();

    UserInfoController &users_;
    QVBoxLayout *layout_;
};

#pragma once

#include <QWidget>

class QVBoxLayout;
class UserInfoController;

// "个人资料", route "/uc/info": the avatar, and rows that lead to the nickname, password and
// mobile number edit pages. Follows the current user.
class UserInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit UserInfoPage(UserInfoController &users, QWidget *parent = nullptr);

private:
    void rebuild();

    UserInfoController &users_;
    QVBoxLayout *content_;
};

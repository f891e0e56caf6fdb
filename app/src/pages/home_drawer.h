#pragma once

#include <QWidget>

class QVBoxLayout;

// The drawer's user head: "去登录" for a visitor; the nickname and "退出登录" for a user.
class HomeDrawer : public QWidget {
    Q_OBJECT
public:
    explicit HomeDrawer(QWidget *parent = nullptr);

Q_SIGNALS:
    // A row was tapped that leaves the drawer.
    void leaving();

private:
    void rebuild();

    QVBoxLayout *layout_;
};

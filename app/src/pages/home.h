#pragma once

#include <QWidget>

class HomeState;
class QButtonGroup;
class QVBoxLayout;
class SideDrawer;

// The first screen, route "/": one of four tab pages above a bottom navigation bar, a title bar
// with the tab's title, and the user drawer on the left.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

    [[nodiscard]] HomeState &state() const { return *state_; }
    [[nodiscard]] SideDrawer &drawer() const { return *drawer_; }

private:
    QWidget *buildTabBar();
    QWidget *createBody() const;
    void redraw();

    HomeState *state_;
    QVBoxLayout *layout_;
    QWidget *titleBar_ = nullptr;
    QWidget *body_ = nullptr;
    QButtonGroup *tabs_ = nullptr;
    SideDrawer *drawer_ = nullptr;
};

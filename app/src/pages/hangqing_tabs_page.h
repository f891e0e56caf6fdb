#pragma once

#include <QWidget>

class QTabBar;
class QVBoxLayout;

// The market centre of a logged-in user: a title bar that is a tab bar, "全球行情" (the dashboard)
// and "我的持仓" (the holdings). Only the tab in view exists, so leaving the dashboard stops its
// timers and coming back opens it anew.
class HangQingTabsPage : public QWidget {
    Q_OBJECT
public:
    explicit HangQingTabsPage(QWidget *parent = nullptr);

    [[nodiscard]] QTabBar *tabBar() const { return tabs_; }
    [[nodiscard]] QWidget *currentView() const { return view_; }

private:
    QWidget *createAppbar();
    void showTab(int index);

    QVBoxLayout *layout_;
    QTabBar *tabs_ = nullptr;
    QWidget *view_ = nullptr;
};

#pragma once

#include <QWidget>

class MyHoldViewState;
class QToolButton;
class QVBoxLayout;

// "我的持仓", the second tab of a logged-in user's market centre: every financial asset of the
// user's accounts with the day's change, sorted by it, the order turned by the header's arrow.
class MyHoldView : public QWidget {
    Q_OBJECT
public:
    explicit MyHoldView(QWidget *parent = nullptr);

    [[nodiscard]] MyHoldViewState &state() const { return *state_; }

private:
    QWidget *createHeader();
    void redraw();

    MyHoldViewState *state_;
    QToolButton *arrow_ = nullptr;
    QVBoxLayout *list_ = nullptr;
};

#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QFrame;
class ShouyiChart;
class ZhishuCompareState;

// "指数收益对比": the user ticks indices and, with two or more ticked, sees their returns in the
// returns chart.
class ZhishuComparePage : public QWidget {
    Q_OBJECT
public:
    explicit ZhishuComparePage(QWidget *parent = nullptr);

    [[nodiscard]] ZhishuCompareState &state() const { return *state_; }

private:
    void redraw();

    ZhishuCompareState *state_;
    QWidget *choices_ = nullptr;
    QList<QCheckBox *> checks_;
    ShouyiChart *chart_ = nullptr;
    QFrame *shouyiCard_ = nullptr;
};

#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QGridLayout;
class ShouyiChart;
class ZuHeHuiCeState;

// "组合回测": the user composes a portfolio of weighted indices, ticks benchmark indices, and sees
// the backend's backtest of both in the returns chart.
class ZuHeHuiCePage : public QWidget {
    Q_OBJECT
public:
    explicit ZuHeHuiCePage(QWidget *parent = nullptr);

    [[nodiscard]] ZuHeHuiCeState &state() const { return *state_; }

private:
    QWidget *createComposition();
    QWidget *createZuheTable();
    void rebuildZuheTable();
    void redraw();

    ZuHeHuiCeState *state_;
    QComboBox *dropdown_ = nullptr;
    QLineEdit *weight_ = nullptr;
    QLabel *weightError_ = nullptr;
    QWidget *zuheTable_ = nullptr;
    QGridLayout *zuheRows_ = nullptr;
    QWidget *benchmarks_ = nullptr;
    QList<QCheckBox *> checks_;
    ShouyiChart *chart_ = nullptr;
    QFrame *shouyiCard_ = nullptr;
};

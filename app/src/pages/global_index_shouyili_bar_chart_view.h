#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class GlobalIndexShouyiliChart;
class GlobalIndexShouyiliState;
class JoinedToggleButtons;
class QLabel;
class QScrollArea;

// "全球资产收益率": the returns of 22 major assets over one range in a bar chart, best first, with
// five buttons to choose the range. Opening it computes the last 30 days.
class GlobalIndexShouyiliBarChartView : public QWidget {
    Q_OBJECT
public:
    explicit GlobalIndexShouyiliBarChartView(QWidget *parent = nullptr);

    [[nodiscard]] GlobalIndexShouyiliState &state() const { return *state_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBody();
    void onRangePressed(int index);
    QCoro::Task<> pickCustomRange();
    void redraw();
    void fitChartWidth();

    GlobalIndexShouyiliState *state_;
    QLabel *rangeLine_ = nullptr;
    QScrollArea *chartScroll_ = nullptr;
    GlobalIndexShouyiliChart *chart_ = nullptr;
    JoinedToggleButtons *buttons_ = nullptr;
};

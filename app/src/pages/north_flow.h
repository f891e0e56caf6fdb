#pragma once

#include <QWidget>

class NorthMoneyFlowState;
class QAbstractBarSeries;
class QChart;
class QChartView;
class QScrollArea;
class TapTooltip;

// The northbound money flow as one bar per day, red for net buying and green for net selling,
// n × 35 + 100 wide and scrolling sideways; loads its data when created.
class NorthMoneyFlowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barSpacing = 35;
    static constexpr int barWidth = 15;
    static constexpr int viewHeight = 200;

    explicit NorthMoneyFlowView(QWidget *parent = nullptr);

    [[nodiscard]] NorthMoneyFlowState &state() const { return *state_; }
    [[nodiscard]] QChartView *chartView() const { return chartView_; }
    [[nodiscard]] QScrollArea *scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void addAxes(QChart *chart, QAbstractBarSeries *series);
    void showTooltip(const QPoint &pressed);
    void scrollToNewest();

    NorthMoneyFlowState *state_;
    QScrollArea *scroll_;
    QChartView *chartView_;
    TapTooltip *tooltip_;
};

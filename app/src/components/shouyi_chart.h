#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "components/shouyi_chart_state.h"

class FrozenColumnTable;
class JoinedToggleButtons;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QValueAxis;
class QVBoxLayout;

struct ShouyiChartOptions {
    QString mode;                // "account": the account set of range buttons
    bool showDataSwitch = true;  // false hides the range buttons
};

// The returns chart screens embed: cumulative-return lines, percentage and date labels, legend,
// range buttons and the statistics table. It never fetches: a new range goes to the owner through
// the callback, and the owner hands the reply back with setData().
class ShouyiChart : public QWidget {
    Q_OBJECT
public:
    ShouyiChart(QJsonObject data, ShouyiChartState::RangeCallback onRange, ShouyiChartOptions options = {},
                QWidget *parent = nullptr);

    // New data from the owner; the sort order, the range button and the dates stay.
    void setData(QJsonObject data);
    [[nodiscard]] ShouyiChartState &state() { return *state_; }

    // The parts, for owners' and tests' inspection.
    [[nodiscard]] QChart *chart() const;
    [[nodiscard]] FrozenColumnTable *table() const { return table_; }
    [[nodiscard]] JoinedToggleButtons *rangeButtons() const { return buttons_; }
    [[nodiscard]] QStringList dateLabelTexts() const;
    [[nodiscard]] QStringList leftTitleTexts() const;
    [[nodiscard]] QWidget *legend() const { return legend_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createPlotRow();
    void redraw();
    void createSeries();
    QLineSeries *addSeries();
    void setAxisRanges();
    void buildLeftTitles();
    void createDateLabels();
    void placeDateLabels();
    void createTulis();
    void createYejiStatTable();
    void showTooltip(QPoint position);
    QCoro::Task<> onRangePressed(int index);

    ShouyiChartState *state_;
    QWidget *notice_;
    QWidget *content_;
    QChartView *view_;
    QValueAxis *axisX_;
    QValueAxis *axisY_;
    QVBoxLayout *titleColumn_;
    QList<QLabel *> leftTitles_;
    QList<QGraphicsSimpleTextItem *> dateLabels_;
    QList<ShouyiChartState::DateLabel> dateLabelPlaces_;
    QLabel *tooltip_;
    QWidget *legend_;
    QStringList legendNames_;  // the names the legend shows
    JoinedToggleButtons *buttons_ = nullptr;
    FrozenColumnTable *table_;
    int drawnVersion_ = -1;
};

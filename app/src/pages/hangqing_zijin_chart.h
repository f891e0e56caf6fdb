#pragma once

#include <QJsonArray>
#include <QWidget>

class QChartView;

// The dashboard's fund-flow chart: 主力, 大单 and 小单 in 亿 as three straight lines over the
// day's minutes, whole-number labels on the left, horizontal grid lines, and the legend below.
class HangQingZijinChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 150;

    explicit HangQingZijinChart(QWidget *parent = nullptr);

    // Draws the records anew unless they are the ones shown.
    void setRecords(const QJsonArray &records);
    [[nodiscard]] QChartView *chartView() const { return view_; }

private:
    void createZijiChart();
    QWidget *createTulis();

    QJsonArray records_;
    QChartView *view_;
};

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
    static constexpr int leftLabelsWidth = 40;

    explicit HangQingZijinChart(QWidget *parent = nullptr);

    // Draws the records anew unless they are the ones shown.
    void setRecords(const QJsonArray &records);
    [[nodiscard]] QChartView *chartView() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int topMargin = 8;
    static constexpr int rightMargin = 8;
    static constexpr int bottomMargin = 8;

    void createZijiChart();
    void placePlotArea();
    QWidget *createTulis();

    QJsonArray records_;
    QChartView *view_;
};

#include "pages/hangqing_zijin_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "pages/hangqing_state.h"
#include "utils/theme.h"

namespace {

const QColor lineColors[] = {QColor(0x44, 0x8A, 0xFF), QColor(0xFF, 0x52, 0x52), QColor(0x4C, 0xAF, 0x50)};

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into about four parts.
double niceStep(double span) {
    const double rough = span / 4.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= rough)
            return factor * magnitude;
    return 10.0 * magnitude;
}

// The left axis: grid lines and whole-number labels at round values, none at its two ends.
QCategoryAxis *valueAxis(double low, double high) {
    // Values are whole 亿: a range of one or none gets a step of room on each side, so at least
    // one label stands between the axis' ends.
    if (high - low < 2.0) {
        low -= 1.0;
        high += 1.0;
    }
    // Labels are whole numbers: a finer step would repeat them or put them beside the wrong line.
    const double step = std::max(1.0, niceStep(high - low));
    const double bottom = std::floor(low / step) * step;
    const double top = std::ceil(high / step) * step;
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(bottom, top);
    axis->setStartValue(bottom);
    for (double value = bottom + step; value < top - step / 2; value += step)
        axis->append(QString::number(std::llround(value)), value);
    QFont font = axis->labelsFont();
    font.setPixelSize(11);
    font.setWeight(QFont::Light);
    axis->setLabelsFont(font);
    axis->setLineVisible(false);
    axis->setGridLineColor(QColor(0xE0, 0xE0, 0xE0));
    return axis;
}

}  // namespace

HangQingZijinChart::HangQingZijinChart(QWidget *parent) : QWidget(parent), view_(new QChartView(new QChart, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_->setObjectName(QStringLiteral("zijinChart"));
    view_->setFixedHeight(chartHeight);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(theme::card);
    layout->addWidget(view_);
    layout->addWidget(createTulis());
    createZijiChart();
}

void HangQingZijinChart::setRecords(const QJsonArray &records) {
    if (records == records_)
        return;
    records_ = records;
    createZijiChart();
}

void HangQingZijinChart::createZijiChart() {
    auto *chart = new QChart;
    chart->legend()->hide();
    // The view paints the card's white under the whole chart: a face of the chart's own covered
    // only its layout's rect, and left a grey block where that and the fixed plot area disagree.
    chart->setBackgroundVisible(false);
    const QList<QList<QPointF>> lines = HangQingDashbordState::createLineBarDatas(records_);
    double low = 0;
    double high = 0;
    double last = 1;
    for (int i = 0; i < lines.size(); ++i) {
        auto *series = new QLineSeries;
        series->setName(HangQingDashbordState::seriesLabels()[i]);
        QPen pen(lineColors[i]);
        pen.setWidthF(1.5);
        series->setPen(pen);
        series->append(lines[i]);
        for (const QPointF &point : lines[i]) {
            low = qMin(low, point.y());
            high = qMax(high, point.y());
            last = qMax(last, point.x());
        }
        chart->addSeries(series);
    }
    auto *minutes = new QValueAxis;
    minutes->setRange(0, last);
    minutes->setVisible(false);
    chart->addAxis(minutes, Qt::AlignBottom);
    chart->addAxis(valueAxis(low, high), Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        for (QAbstractAxis *axis : chart->axes())
            series->attachAxis(axis);
    }
    QChart *old = view_->chart();
    view_->setChart(chart);
    delete old;
    placePlotArea();
}

void HangQingZijinChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placePlotArea();
}

void HangQingZijinChart::placePlotArea() {
    // A fixed strip for the left labels, whatever their width, so the lines of successive charts
    // start at the same place.
    // The view spans this widget's width at its fixed height; its own resize may not have come yet.
    view_->chart()->setPlotArea(QRectF(leftLabelsWidth, topMargin, width() - leftLabelsWidth - rightMargin,
                                       chartHeight - topMargin - bottomMargin));
}

QWidget *HangQingZijinChart::createTulis() {
    auto *legend = new QWidget(this);
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(0);
    row->addStretch();
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(HangQingDashbordState::seriesLabels()[i], legend);
        label->setFixedWidth(50);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(lineColors[i].name()));
        row->addWidget(label);
    }
    row->addStretch();
    return legend;
}

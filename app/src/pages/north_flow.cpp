/*
 * Draws the daily records of the state object as stacked bars in a strip that scrolls sideways.
 * The constructor builds the widgets, draws once with no records and starts the load; each change
 * signal then builds a whole new chart and scrolls to its right end. Bar i is centred on x = i, a
 * scale that the axes, the day labels and the press handling share. Presses reach the view through
 * an event filter and are mapped back to a record index to show its tooltip.
 */
#include "pages/north_flow.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "pages/north_flow_state.h"
#include "utils/clock.h"
#include "utils/theme.h"
#include "widgets/tap_tooltip.h"

namespace {

constexpr int scrollMs = 200;

// A missing or non-numeric amount reads as 0.
double amountOf(const QJsonValue &record) { return record[QStringLiteral("NET_DEAL_AMT")].toDouble(); }

QDate dateOf(const QJsonValue &record) {
    return QDate::fromString(record[QStringLiteral("TRADE_DATE")].toString(), QStringLiteral("yyyy-MM-dd"));
}

QBarSet *barSet(const QString &name, const QColor &color) {
    auto *set = new QBarSet(name);
    set->setColor(color);
    set->setBorderColor(color);
    return set;
}

}  // namespace

NorthMoneyFlowView::NorthMoneyFlowView(QWidget *parent)
    : QWidget(parent),
      state_(new NorthMoneyFlowState(this)),
      scroll_(new QScrollArea(this)),
      chartView_(new QChartView(new QChart)),
      tooltip_(nullptr) {
    setFixedHeight(viewHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chart keeps the size redraw() sets instead of following the scroll area, so a long list
    // of days can scroll.
    scroll_->setWidgetResizable(false);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(chartView_);
    layout->addWidget(scroll_);
    tooltip_ = new TapTooltip(this);
    // A graphics view receives its mouse events on its viewport, so the filter has to sit there
    // and not on the view.
    chartView_->viewport()->installEventFilter(this);
    // Connected before the load starts, so that its result cannot be missed.
    connect(state_, &NorthMoneyFlowState::changed, this, &NorthMoneyFlowView::redraw);
    redraw();
    state_->getData();
}

void NorthMoneyFlowView::redraw() {
    const QJsonArray &records = state_->records();
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setMargins(QMargins(0, 4, 0, 0));
    // One set per colour, stacked: each bar has its value in one set and 0 in the other.
    auto *series = new QStackedBarSeries;
    QBarSet *buying = barSet(QStringLiteral("买入"), theme::rise);
    QBarSet *selling = barSet(QStringLiteral("卖出"), theme::fall);
    for (const QJsonValue &record : records) {
        const double amount = amountOf(record);
        // Both sets get an entry for every record, which keeps position i the same day in each:
        // 12.3 adds 12.3 and 0, -4.5 adds 0 and -4.5, and a zero amount adds 0 to both.
        buying->append(amount > 0 ? amount : 0.0);
        selling->append(amount > 0 ? 0.0 : amount);
    }
    series->append(buying);
    series->append(selling);
    // The bar width is a share of one day's column, here 15 / 35 or about 0.43. Without the cast
    // the integer division would give 0.
    series->setBarWidth(double(barWidth) / barSpacing);
    chart->addSeries(series);
    addAxes(chart, series);

    // The view hands the old chart back to the caller when a new one is set, so it must be fetched
    // first and deleted here; its series and axes go with it.
    QChart *old = chartView_->chart();
    chartView_->setChart(chart);
    delete old;
    // Three records make the chart 3 × 35 + 100 = 205 wide. The height leaves room for the
    // horizontal scroll bar, as the vertical one is switched off.
    chartView_->setFixedSize(int(records.size()) * barSpacing + 100,
                             viewHeight - scroll_->horizontalScrollBar()->sizeHint().height());
    scrollToNewest();
}

void NorthMoneyFlowView::addAxes(QChart *chart, QAbstractBarSeries *series) {
    const QJsonArray &records = state_->records();
    const qsizetype count = records.size();
    const QDate today = clock_now::now().date();
    auto *days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a unit on both sides gives the outer bars their full column: 10 records span -0.5 to
    // 9.5. Without records the range is -0.5 to 0.5, so it is never empty.
    days->setRange(-0.5, qMax<double>(0.5, double(count) - 0.5));
    for (qsizetype i = 0; i < count; ++i) {
        if (NorthMoneyFlowState::isLabelled(i, count))
            days->append(NorthMoneyFlowState::dayLabel(dateOf(records[i]), today), double(i));
    }
    QFont font = days->labelsFont();
    font.setPixelSize(11);
    days->setLabelsFont(font);
    days->setGridLineVisible(false);
    days->setLineVisible(false);
    // The axis has to be in the chart before the series can be attached to it, and the series must
    // have been added earlier too.
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);

    // Starting both at 0 keeps the zero line in range: amounts of 3 and 8 give 0 to 8, and -5 and
    // -2 give -5 to 0.
    double low = 0;
    double high = 0;
    for (const QJsonValue &record : records) {
        low = qMin(low, amountOf(record));
        high = qMax(high, amountOf(record));
    }
    auto *values = new QValueAxis;
    // With no records, or only zero amounts, low and high are both 0 and the range becomes 0 to 1.
    values->setRange(low, high > low ? high : low + 1);
    values->setVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

bool NorthMoneyFlowView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == chartView_->viewport() && event->type() == QEvent::MouseButtonPress)
        showTooltip(static_cast<QMouseEvent *>(event)->position().toPoint());
    // The press is only observed: it goes on to the chart view as usual.
    return QWidget::eventFilter(watched, event);
}

void NorthMoneyFlowView::showTooltip(const QPoint &pressed) {
    // The whole column of a bar answers, so that a day with no flow can be touched too.
    const QJsonArray &records = state_->records();
    QChart *chart = chartView_->chart();
    if (records.isEmpty())
        return;
    // The press goes from viewport to scene coordinates and then to the series' own axis values,
    // so scrolling needs no correction.
    const double x = chart->mapToValue(chartView_->mapToScene(pressed), chart->series().constFirst()).x();
    const qsizetype index = std::llround(x);
    // Half a bar is 7.5 / 35, about 0.21 units: a press at 6.8 rounds to 7 and counts, one at 6.7
    // falls in the gap between bars.
    if (index < 0 || index >= records.size() || std::abs(x - double(index)) > 0.5 * barWidth / barSpacing)
        return;
    // The tooltip points at the top of a buying bar; for selling or zero it points at the zero
    // line.
    const QPointF top = chart->mapToPosition(QPointF(double(index), qMax(0.0, amountOf(records[index]))),
                                             chart->series().constFirst());
    const QPoint anchor = chartView_->viewport()->mapTo(this, chartView_->mapFromScene(top));
    tooltip_->showAt(NorthMoneyFlowState::tooltipText(records[index].toObject()), anchor);
}

void NorthMoneyFlowView::scrollToNewest() {
    // The scroll range follows the chart's new width once the layout has run.
    QTimer::singleShot(0, this, [this] {
        QScrollBar *bar = scroll_->horizontalScrollBar();
        // No start value is set, so the movement begins wherever the bar stands when it starts.
        auto *animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(scrollMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

/*
 * Draws one bar per asset with its name turned below it, and a tooltip on click or hover. New
 * items make rebuild replace the series, the axes and the names; a mere resize only sets the plot
 * area and moves the names. Items, bars and name labels share one index, which ties a hovered bar
 * to its tooltip text and a name to its bar. Rates are fractions throughout and become percentages
 * only in the texts.
 */
#include "pages/global_index_shouyili_chart.h"

#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QtMath>
#include <QResizeEvent>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <algorithm>
#include <cmath>

#include "utils/theme.h"

namespace {

constexpr qreal leftReserved = 45;
constexpr qreal bottomReserved = 50;
constexpr qreal edge = 10;
constexpr qreal barWidth = 15;
// The names are turned by 0.5 radian, 10 below the axis.
constexpr qreal nameTurn = 0.5;
constexpr qreal nameGap = 10;
const QColor barColour(0x21, 0x96, 0xF3);
const QColor sideLine(Qt::gray);

// Labels are appended from low to high because QCategoryAxis takes a new one only above the last.
// The range -0.05 to 0.12 gets -5%, 0% and 12%; from 0 to 0.12 the zero is already the low end, so
// it is not added again.
QCategoryAxis *rateAxis(double low, double high) {
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(low, high);
    axis->setStartValue(low);
    axis->append(GlobalIndexShouyiliChart::axisLabel(low), low);
    if (low < 0 && high > 0)
        axis->append(GlobalIndexShouyiliChart::axisLabel(0), 0);
    axis->append(GlobalIndexShouyiliChart::axisLabel(high), high);
    return axis;
}

QBarCategoryAxis *nameAxis(const QList<ItemShouyili> &items) {
    auto *axis = new QBarCategoryAxis;
    // Each bar needs a category to stand on. An empty name gets a space, because QBarCategoryAxis
    // ignores a null string.
    for (const ItemShouyili &item : items)
        axis->append(item.name.isEmpty() ? QStringLiteral(" ") : item.name);
    // The chart's own labels would be hidden where a turned name is wider than its bar; the names
    // are drawn by placeNames instead.
    axis->setLabelsVisible(false);
    return axis;
}

void styleSide(QAbstractAxis *axis) {
    axis->setGridLineVisible(false);
    axis->setLinePen(QPen(sideLine, 1));
}

}  // namespace

GlobalIndexShouyiliChart::GlobalIndexShouyiliChart(QWidget *parent) : QChartView(parent), tooltip_(new QLabel(this)) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setBackgroundRoundness(0);
    chart()->setMargins(QMargins());
    tooltip_->setObjectName(QStringLiteral("barTooltip"));
    tooltip_->setAlignment(Qt::AlignCenter);
    tooltip_->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 12px; font-weight: bold; "
                                           "background: rgba(55, 71, 79, 220); border-radius: 4px; padding: 4px 8px; }"));
    tooltip_->hide();
    connect(chart(), &QChart::plotAreaChanged, this, &GlobalIndexShouyiliChart::placeNames);
    rebuild();
}

QString GlobalIndexShouyiliChart::tooltipText(const ItemShouyili &item) {
    // One decimal here and none on the axis: 0.1234 reads 12.3% in the tooltip and 12% as an axis
    // label.
    return item.name + QLatin1Char(' ') + QString::number(item.rate * 100, 'f', 1) + QLatin1Char('%');
}

QString GlobalIndexShouyiliChart::axisLabel(double rate) {
    return QString::number(rate * 100, 'f', 0) + QLatin1Char('%');
}

void GlobalIndexShouyiliChart::setItems(const QList<ItemShouyili> &items) {
    // Equal items keep the current chart, so a repeated update neither rebuilds it nor hides an
    // open tooltip.
    if (items == items_)
        return;
    items_ = items;
    rebuild();
}

void GlobalIndexShouyiliChart::rebuild() {
    tooltip_->hide();
    QChart *chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        // removeAxis hands the axis back to the caller, so it must be deleted here;
        // removeAllSeries deletes its series itself.
        chart->removeAxis(axis);
        delete axis;
    }

    auto *bars = new QBarSet(QString());
    bars->setColor(barColour);
    bars->setBorderColor(barColour);
    // Both ends start at 0 so that the axis includes the line the bars grow from: rates of 0.05
    // and 0.12 give 0 to 0.12, not 0.05 to 0.12.
    double low = 0;
    double high = 0;
    for (const ItemShouyili &item : items_) {
        bars->append(item.rate);
        low = std::min(low, item.rate);
        high = std::max(high, item.rate);
    }
    // A flat chart still gets an axis with two distinct ends.
    if (high == low)
        high = low + 0.01;
    series_ = new QBarSeries;
    series_->append(bars);
    chart->addSeries(series_);
    QAbstractAxis *names = nameAxis(items_);
    QAbstractAxis *rates = rateAxis(low, high);
    styleSide(names);
    styleSide(rates);
    chart->addAxis(names, Qt::AlignBottom);
    chart->addAxis(rates, Qt::AlignLeft);
    // An axis can be attached only after the chart has both it and the series.
    series_->attachAxis(names);
    series_->attachAxis(rates);
    // The bar set is new at each rebuild, so its signals are connected anew; the old connections
    // went with the old set.
    connect(bars, &QBarSet::clicked, this, &GlobalIndexShouyiliChart::showTooltip);
    connect(bars, &QBarSet::hovered, this, [this](bool entered, int index) {
        if (entered)
            showTooltip(index);
        else
            tooltip_->hide();
    });
    rebuildNames();
    // Needs the new series, whose bar width it sets.
    placePlotArea(size());
    // Called outright because plotAreaChanged does not fire when the area stays the same, and the
    // new names would remain unplaced.
    placeNames();
}

void GlobalIndexShouyiliChart::rebuildNames() {
    qDeleteAll(names_);
    names_.clear();
    QFont font = chart()->font();
    font.setPixelSize(11);
    for (const ItemShouyili &item : items_) {
        auto *name = new QGraphicsSimpleTextItem(item.name, chart());
        name->setFont(font);
        name->setBrush(theme::text);
        // Turning about the centre lets placeNames position a name by its middle, whatever its
        // length.
        name->setTransformOriginPoint(name->boundingRect().center());
        name->setRotation(qRadiansToDegrees(nameTurn));
        name->setVisible(!item.name.isEmpty());
        names_.append(name);
    }
}

void GlobalIndexShouyiliChart::placeNames() {
    for (qsizetype i = 0; i < names_.size(); ++i) {
        // Bar i is centred on x = i. Only the x is used: with negative rates the zero line lies
        // above the bottom of the plot, where the names belong.
        const QPointF foot = chart()->mapToPosition(QPointF(qreal(i), 0), series_);
        const QRectF box = names_[i]->boundingRect();
        // The turned name's centre sits under its bar, its highest point 10 below the axis.
        const qreal below = names_[i]->mapRectToParent(box).height() / 2 + nameGap;
        // setPos takes the corner of the unturned box, hence the half width and half height taken
        // off. If the turned box is 40 high, `below` is 20 + 10 = 30, so its centre is 30 and its
        // top 10 under the plot.
        names_[i]->setPos(foot.x() - box.width() / 2, chart()->plotArea().bottom() + below - box.height() / 2);
    }
}

void GlobalIndexShouyiliChart::resizeEvent(QResizeEvent *event) {
    // The chart lays its axes out when it takes the new size, so the plot area must be set first.
    placePlotArea(event->size());
    QChartView::resizeEvent(event);
}

void GlobalIndexShouyiliChart::placePlotArea(QSize size) {
    // The floor of 1 keeps the area from becoming empty or negative in a tiny view. A view of 980
    // by 300 gives 925 by 240.
    const QRectF area(leftReserved, edge, std::max<qreal>(1, size.width() - leftReserved - edge),
                      std::max<qreal>(1, size.height() - bottomReserved - edge));
    chart()->setPlotArea(area);
    // Bars keep a fixed width whatever the number of assets and the chart's width.
    if (!items_.isEmpty())
        series_->setBarWidth(std::min<qreal>(1.0, barWidth * items_.size() / area.width()));
}

void GlobalIndexShouyiliChart::showTooltip(int index) {
    if (index < 0 || index >= items_.size())
        return;
    const ItemShouyili &item = items_[index];
    tooltip_->setText(tooltipText(item));
    tooltip_->adjustSize();
    // A negative bar hangs below zero, so its tooltip is placed over the zero line instead of the
    // bar's end.
    const QPointF top = chart()->mapToPosition(QPointF(index, std::max(0.0, item.rate)), series_);
    const QPoint at = mapFromScene(top);
    // Centred on the bar but kept inside the view. The inner max matters when the tooltip is wider
    // than the view: std::clamp requires an upper bound not below the lower one. The width is
    // right only after adjustSize.
    const int x = std::clamp(at.x() - tooltip_->width() / 2, 0, std::max(0, width() - tooltip_->width()));
    const int y = std::max(0, at.y() - tooltip_->height() - 4);
    tooltip_->move(x, y);
    tooltip_->show();
    tooltip_->raise();
}

/*
 * Shows value lines over dates, with a legend, optional range buttons and a table of figures.
 * ShouyiChartState holds the data and the choices; clicks on the buttons and headings go to it,
 * and its changed signal leads to redraw, which reads everything back from it. The lines, left
 * titles and legend are renewed only when the data version moves, the date labels and the table on
 * each redraw. Tooltips are separate: eventFilter watches the mouse over the chart's viewport, and
 * showTooltip reads the state directly.
 */
#include "components/shouyi_chart.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <optional>

#include "components/smooth_line.h"
#include "confi.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/number_text.h"
#include "widgets/date_range_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"

namespace {

constexpr int plotRowHeight = 210;
constexpr qreal lineSmoothness = 0.3;
// In the row's height of 210 these margins leave the plot between about 7 and 185, with the date
// labels in the space below it.
constexpr int plotTop = 7;
constexpr int dateLabelSpace = 25;
constexpr int tableRowHeight = 40;
constexpr int leftTitleHeight = 14;
const QColor borderGrey(0x9E9E9E);
const QColor highlightBlue(0x448AFF);

QList<FrozenColumnTable::Column> statColumns() {
    return {{QStringLiteral("名称"), 0, false},          {QStringLiteral("累计收益(%)"), 110, true},
            {QStringLiteral("年化收益(%)"), 110, true},   {QStringLiteral("最大回撤(%)"), 110, true},
            {QStringLiteral("年化波动率(%)"), 130, true}, {QStringLiteral("卡玛比率"), 100, true}};
}

// Keys for the table's columns after the name, in the order of statColumns; createYejiStatTable
// appends cells in this order, so both lists have to change together.
QStringList statKeys() {
    return {QStringLiteral("Total"), QStringLiteral("AnnRet"), QStringLiteral("MaxDD"), QStringLiteral("AnnVol"),
            QStringLiteral("Calmar")};
}

// A figure as received, in its plain text; missing or null reads "0".
QString figureText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    return value.isDouble() ? numberText(value.toDouble()) : QStringLiteral("0");
}

QValueAxis *borderAxis(QChart *chart, Qt::Alignment side) {
    auto *axis = new QValueAxis(chart);
    axis->setLabelsVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setTickCount(2);
    axis->setLinePen(QPen(borderGrey, 1));
    chart->addAxis(axis, side);
    return axis;
}

QLabel *legendDot(const QColor &color, QWidget *parent) {
    auto *dot = new QLabel(parent);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name()));
    return dot;
}

// An empty begin becomes 365 days before today and an empty end today; given texts are read in
// confi::inputFormat, the format onRangePressed writes back.
DateRange pickerInitial(const QString &begin, const QString &end) {
    const QDate today = clock_now::now().date();
    return {begin.isEmpty() ? today.addDays(-365) : QDate::fromString(begin, confi::inputFormat),
            end.isEmpty() ? today : QDate::fromString(end, confi::inputFormat)};
}

QDate pickerFirst() { return {2010, 1, 1}; }

// A solid line drawn as one path. Qt Charts strokes a solid line one segment at a time, each
// with its own caps and fill, which costs several times the drawing of the whole line at once;
// a dash longer than any line takes the one-path way and looks the same.
QPen linePen(const QColor &color, qreal width) {
    QPen pen(color, width, Qt::CustomDashLine, Qt::RoundCap, Qt::BevelJoin);
    pen.setDashPattern({1e9, 1});
    return pen;
}

}  // namespace

// Builds the whole widget once and then fills it through redraw, which shows either the notice or
// the content. The state is a child of this widget, so it goes when the widget does.
ShouyiChart::ShouyiChart(QJsonObject data, ShouyiChartState::RangeCallback onRange, ShouyiChartOptions options,
                         QWidget *parent)
    : QWidget(parent), state_(new ShouyiChartState(std::move(data), std::move(onRange), options.mode, this)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *notice = new QLabel(QStringLiteral("暂无业绩数据"), this);
    notice->setObjectName(QStringLiteral("emptyNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("color: #FF9800; font-weight: bold; font-size: 15px;"));
    notice_ = notice;
    content_ = new QWidget(this);
    outer->addWidget(notice_);
    outer->addWidget(content_);

    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(createPlotRow());
    column->addSpacing(20);
    legend_ = new QWidget(content_);
    legend_->setObjectName(QStringLiteral("legend"));
    new FlowLayout(15, 10, legend_);
    column->addWidget(legend_);
    column->addSpacing(25);
    if (options.showDataSwitch) {
        buttons_ = new JoinedToggleButtons(state_->labels(), state_->selectedButton(), 12, content_);
        connect(buttons_, &JoinedToggleButtons::pressed, this, [this](int index) { onRangePressed(index); });
        column->addWidget(buttons_);
        column->addSpacing(20);
    }
    table_ = new FrozenColumnTable(statColumns(), 700, tableRowHeight, content_);
    connect(table_, &FrozenColumnTable::headingClicked, state_, &ShouyiChartState::onHeadingClicked);
    column->addWidget(table_);
    column->addStretch();

    connect(state_, &ShouyiChartState::changed, this, &ShouyiChart::redraw);
    redraw();
}

QWidget *ShouyiChart::createPlotRow() {
    auto *row = new QWidget(content_);
    row->setFixedHeight(plotRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto *titles = new QWidget(row);
    titles->setFixedWidth(40);
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn_ = titleColumn;
    titleColumn->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(titles);
        label->setObjectName(QStringLiteral("leftTitle%1").arg(i));
        label->setFixedHeight(leftTitleHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("font-size: 10px; color: #757575;"));
        if (i > 0)
            titleColumn->addStretch();
        titleColumn->addWidget(label);
        leftTitles_.append(label);
    }
    layout->addWidget(titles);

    auto *chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, plotTop, 8, dateLabelSpace));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    axisX_ = borderAxis(chart, Qt::AlignBottom);
    axisY_ = borderAxis(chart, Qt::AlignLeft);
    // The plot area changes with the widget's size, and the date labels and left titles are placed
    // by hand from it.
    connect(chart, &QChart::plotAreaChanged, this, &ShouyiChart::placeDateLabels);
    view_ = new QChartView(chart, row);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setRenderHint(QPainter::Antialiasing);
    // Without tracking, moves would arrive only while a button is held, and the tooltip needs them
    // on hover.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    layout->addWidget(view_, 1);

    tooltip_ = new QLabel(view_);
    tooltip_->setObjectName(QStringLiteral("chartTooltip"));
    tooltip_->setTextFormat(Qt::RichText);
    tooltip_->setAlignment(Qt::AlignCenter);
    tooltip_->setMaximumWidth(150);
    tooltip_->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 235); border: 1px solid #E0E0E0;"
                                           " border-radius: 4px; padding: 4px;"));
    tooltip_->hide();
    return row;
}

QChart *ShouyiChart::chart() const { return view_->chart(); }

void ShouyiChart::setData(QJsonObject data) { state_->setData(std::move(data)); }

// Brings the parts in line with the state. A change that keeps the data version skips the series,
// titles and legend. createSeries comes before createDateLabels because the labels are placed by
// the axis range it sets.
void ShouyiChart::redraw() {
    const bool empty = state_->showsNotice();
    notice_->setVisible(empty);
    content_->setVisible(!empty);
    if (drawnVersion_ != state_->dataVersion()) {
        drawnVersion_ = state_->dataVersion();
        createSeries();
        buildLeftTitles();
        createTulis();
    }
    createDateLabels();
    createYejiStatTable();
    if (buttons_)
        buttons_->setSelected(state_->selectedButton());
}

// The series and axes stay from one data set to the next: adding a series and attaching it to
// the axes makes the chart re-read the points of every series, several times the cost of drawing.
// Each kept series gets its new points in one call, after the new ranges, which would otherwise
// place the old points once more for nothing.
void ShouyiChart::createSeries() {
    QChart *chart = view_->chart();
    tooltip_->hide();
    const QStringList names = state_->colums();
    const QList<QList<QPointF>> lines = state_->createLineBarDatas();
    QList<QAbstractSeries *> shown = chart->series();
    // Going from four lines to two takes the last two series away, so series i still belongs to
    // line i. removeSeries gives up the chart's ownership, so each one is deleted here.
    while (shown.size() > lines.size()) {
        QAbstractSeries *surplus = shown.takeLast();
        chart->removeSeries(surplus);
        delete surplus;
    }
    // Emptied series have no old points left to place when the ranges change below.
    for (QAbstractSeries *series : std::as_const(shown))
        static_cast<QLineSeries *>(series)->clear();
    setAxisRanges();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Kept series are reused by position and missing ones are added. names is read at the same
        // index, so it needs an entry for each line.
        auto *series = i < shown.size() ? static_cast<QLineSeries *>(shown[i]) : addSeries();
        series->setName(names[i]);
        const qreal width = ShouyiChartState::isHighlighted(names[i]) ? 3 : 1.5;
        series->setPen(linePen(state_->seriesColor(int(i)), width));
        series->replace(smoothLine(lines[i], lineSmoothness, smoothLinePieces(lines[i].size())));
    }
}

// A series can be attached to an axis only once the chart has taken it in, so the chart's
// addSeries comes first.
QLineSeries *ShouyiChart::addSeries() {
    QChart *chart = view_->chart();
    auto *series = new QLineSeries(chart);
    chart->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    return series;
}

void ShouyiChart::setAxisRanges() {
    // x counts dates from 0, so 250 dates give 0 to 249. The lower limit of 1 keeps the range from
    // being empty with one date or none, since placeDateLabels divides by it.
    axisX_->setRange(0, std::max<qsizetype>(state_->dates().size() - 1, 1));
    // Without a range the scale is 0 to 1; a constant 0.02 gets 0.015 to 0.025.
    const auto range = state_->valueRange();
    if (!range)
        axisY_->setRange(0, 1);
    else if (range->first == range->second)  // a flat line still needs a vertical scale
        axisY_->setRange(range->first - 0.005, range->second + 0.005);
    else
        axisY_->setRange(range->first, range->second);
}

void ShouyiChart::buildLeftTitles() {
    const QStringList titles = state_->buildLeftTitles();
    // value(i) gives an empty text past the end of the list, so a shorter list also clears titles
    // left from before.
    for (qsizetype i = 0; i < leftTitles_.size(); ++i)
        leftTitles_[i]->setText(titles.value(i));
}

// Replaces the label items. dateLabels_ and dateLabelPlaces_ run in parallel, and placeDateLabels
// pairs them by index.
void ShouyiChart::createDateLabels() {
    qDeleteAll(dateLabels_);
    dateLabels_.clear();
    dateLabelPlaces_ = state_->dateLabels();
    QFont font = this->font();
    font.setPixelSize(11);
    for (const ShouyiChartState::DateLabel &place : std::as_const(dateLabelPlaces_)) {
        auto *item = new QGraphicsSimpleTextItem(place.text, view_->chart());
        item->setFont(font);
        item->setBrush(QColor(0x75, 0x75, 0x75));
        dateLabels_.append(item);
    }
    placeDateLabels();
}

// Lines up the left titles and the date labels with the present plot area. For a plot from 7 to
// 185 the title column gets margins of 0 and 210 - 185 - 7 = 18, which puts the middle of the
// first title at 7 and of the last at 185.
void ShouyiChart::placeDateLabels() {
    const QRectF plot = view_->chart()->plotArea();
    // The labels' centres sit on the plot's top, its bottom and four even steps between (the
    // chart fills its view, which fills the row's height).
    titleColumn_->setContentsMargins(0, int(plot.top()) - leftTitleHeight / 2, 0,
                                     plotRowHeight - int(plot.bottom()) - leftTitleHeight / 2);
    const qreal span = axisX_->max() - axisX_->min();
    const qreal chartWidth = view_->chart()->size().width();
    for (qsizetype i = 0; i < dateLabels_.size(); ++i) {
        const qreal x = plot.left() + plot.width() * (dateLabelPlaces_[i].position - axisX_->min()) / span;
        const qreal w = dateLabels_[i]->boundingRect().width();
        // The label is centred on its date but kept inside the chart: 60 wide at x = 400 in a
        // chart of 408, it starts at 348 and not 370. The inner max keeps clamp's upper bound from
        // falling below 0 in a very narrow chart.
        dateLabels_[i]->setPos(std::clamp(x - w / 2, 0.0, std::max(0.0, chartWidth - w)), plot.bottom() + 5);
    }
}

QStringList ShouyiChart::dateLabelTexts() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem *item : dateLabels_)
        texts.append(item->text());
    return texts;
}

QStringList ShouyiChart::leftTitleTexts() const {
    QStringList texts;
    for (const QLabel *label : leftTitles_)
        texts.append(label->text());
    return texts;
}

// Gives each series a dot and its name in the series' colour; with fewer than two names the legend
// is hidden and emptied.
void ShouyiChart::createTulis() {
    const QStringList names = state_->colums();
    legend_->setVisible(names.size() >= 2);
    if (names == legendNames_)  // the colours follow the names' places, so nothing changed
        return;
    legendNames_ = names;
    // Only widgets are deleted, so the flow layout, also a child of the legend, stays for the new
    // entries.
    qDeleteAll(legend_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    if (names.size() < 2)
        return;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QColor color = state_->seriesColor(int(i));
        auto *entry = new QWidget(legend_);
        entry->setObjectName(QStringLiteral("tuli%1").arg(i));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(legendDot(color, entry));
        auto *name = new QLabel(names[i], entry);
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color.name()));
        row->addWidget(name);
        legend_->layout()->addWidget(entry);
    }
}

// Makes a row for each record, the name first and then one cell per key, in the order the state
// gives; nothing is sorted here, and a missing figure reads 0 through figureText.
void ShouyiChart::createYejiStatTable() {
    const QJsonArray stat = state_->huiceStatData();
    const QStringList keys = statKeys();
    QList<QList<FrozenColumnTable::Cell>> rows;
    for (const QJsonValue &record : stat) {
        const QString name = record[QStringLiteral("name")].toString();
        const bool highlighted = ShouyiChartState::isHighlighted(name);
        QList<FrozenColumnTable::Cell> row{{name, highlighted ? highlightBlue : QColor(), highlighted}};
        for (const QString &key : keys)
            row.append({figureText(record[key]), QColor(), false});
        rows.append(row);
    }
    table_->setRows(rows);
    table_->setSortIndicator(state_->sortColumn(), state_->sortAscending());
    // The height follows the number of records: three give 40 * 3 + 65 = 185.
    table_->setFixedHeight(tableRowHeight * int(stat.size()) + 65);
}

// Watches the mouse without consuming its events, so the chart view still gets them.
bool ShouyiChart::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove)
            showTooltip(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            tooltip_->hide();
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the lines for the date nearest to the pointer in a box beside it; outside the plot, or with
// nothing drawn, the box is hidden.
void ShouyiChart::showTooltip(QPoint position) {
    QChart *chart = view_->chart();
    const qsizetype count = state_->dates().size();
    const QPointF inChart = chart->mapFromScene(view_->mapToScene(position));
    if (count == 0 || chart->series().isEmpty() || !chart->plotArea().contains(inChart)) {
        tooltip_->hide();
        return;
    }
    // The nearest date that is drawn: every fifth one on thinned series.
    const qsizetype step = count > 500 ? 5 : 1;
    // With 503 dates the step is 5 and the last drawn index is 502 / 5 * 5 = 500.
    const qsizetype lastDrawn = (count - 1) / step * step;
    const qreal x = chart->mapToValue(inChart, chart->series().first()).x();
    // With a step of 5, a pointer at x = 12.6 rounds 2.52 to 3 and takes date 15.
    const qsizetype k = std::clamp<qsizetype>(qRound(x / step) * step, 0, lastDrawn);
    QString html;
    // Both texts go into one arg call, so a percent sign followed by a digit in the line is not
    // taken for a placeholder; the escaping keeps the line from being read as rich text.
    for (int i = 0; i < state_->colums().size(); ++i)
        html += QStringLiteral("<div style=\"color:%1; font-weight:bold; font-size:11px;\">%2</div>")
                    .arg(state_->seriesColor(i).name(), state_->tooltipLine(i, int(k)).toHtmlEscaped());
    tooltip_->setText(html);
    tooltip_->adjustSize();
    const QRect plot = view_->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    // This needs the size adjustSize has just set. In a plot from 5 to 300, a box 120 wide with
    // the pointer at 250 moves from 262 back to 180; the inner max holds a box wider than the plot
    // at its left edge.
    const int left = std::clamp(position.x() + 12, plot.left(), std::max(plot.left(), plot.right() - tooltip_->width()));
    const int top = std::clamp(position.y() + 12, plot.top(), std::max(plot.top(), plot.bottom() - tooltip_->height()));
    tooltip_->move(left, top);
    tooltip_->show();
    tooltip_->raise();
}

// Preset buttons get their range from the state at once, while the custom button suspends until
// the date dialog is done. Either way a chosen range goes to chooseRange; a dismissed dialog
// leaves the state's range as it was.
QCoro::Task<> ShouyiChart::onRangePressed(int index) {
    if (!state_->isCustomButton(index)) {
        const auto range = state_->buttonRange(index, clock_now::now());
        state_->chooseRange(index, range->first, range->second);
        co_return;
    }
    const QDate today = clock_now::now().date();
    const std::optional<DateRange> picked = co_await guarded(this, [&] {
        return DateRangeDialog::pick(this, pickerFirst(), today, pickerInitial(state_->beginDate(), state_->endDate()));
    });
    if (!picked) {
        // Dismissed: the highlight goes back to the range on show.
        buttons_->setSelected(state_->selectedButton());
        co_return;
    }
    state_->chooseRange(index, picked->begin.toString(confi::inputFormat), picked->end.toString(confi::inputFormat));
}

/*
 * Shows the assets' returns over a range as a bar chart with buttons to choose that range. A press
 * goes to GlobalIndexShouyiliState, directly or after the date dialog, and the state's changed
 * signal leads to redraw, which updates the range line, the chosen button and the bars together.
 * The chart sits in its own sideways scroll area, and its width is fitted again whenever the bars
 * or the view's width change.
 */
#include "pages/global_index_shouyili_bar_chart_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

#include "components/layout/app_bar.h"
#include "confi.h"
#include "pages/global_index_shouyili_chart.h"
#include "pages/global_index_shouyili_state.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/theme.h"
#include "widgets/date_range_dialog.h"
#include "widgets/joined_toggle_buttons.h"

namespace {

constexpr int chartHeight = 300;

// Each bar needs 40 across, plus room for the axis; below that the chart scrolls sideways.
int neededChartWidth(qsizetype bars) { return int(bars) * 40 + 100; }

QDate firstPickableDay() { return QDate(2010, 1, 1); }

QDate today() { return clock_now::now().date(); }

// The state keeps date-times while the dialog works on days, so the time of day is dropped here.
DateRange rangeOf(const GlobalIndexShouyiliState &state) { return {state.begin().date(), state.end().date()}; }

QString rangeText(const QDateTime &begin, const QDateTime &end) {
    return QStringLiteral("主要资产区间收益: ") + begin.toString(confi::inputFormat) + QStringLiteral("至") +
           end.toString(confi::inputFormat);
}

}  // namespace

GlobalIndexShouyiliBarChartView::GlobalIndexShouyiliBarChartView(QWidget *parent)
    : QWidget(parent), state_(new GlobalIndexShouyiliState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("全球资产收益率")));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // buildBody creates the buttons, the chart and the range line, so it has to run before the
    // connections and the first redraw use them.
    scroll->setWidget(buildBody());
    layout->addWidget(scroll, 1);

    connect(state_, &GlobalIndexShouyiliState::changed, this, &GlobalIndexShouyiliBarChartView::redraw);
    connect(buttons_, &JoinedToggleButtons::pressed, this, &GlobalIndexShouyiliBarChartView::onRangePressed);
    redraw();
    state_->getData();
}

QWidget *GlobalIndexShouyiliBarChartView::buildBody() {
    auto *body = new QWidget;
    QPalette sheet = body->palette();
    sheet.setColor(QPalette::Window, theme::card);
    body->setPalette(sheet);
    body->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(30);
    rangeLine_ = new QLabel;
    rangeLine_->setObjectName(QStringLiteral("shouyiRange"));
    rangeLine_->setAlignment(Qt::AlignCenter);
    rangeLine_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(theme::primary.name()));
    column->addWidget(rangeLine_);

    column->addSpacing(30);
    chart_ = new GlobalIndexShouyiliChart;
    chart_->setObjectName(QStringLiteral("shouyiChart"));
    chart_->setFixedHeight(chartHeight);
    chartScroll_ = new QScrollArea;
    chartScroll_->setObjectName(QStringLiteral("shouyiChartScroll"));
    chartScroll_->setFrameShape(QFrame::NoFrame);
    chartScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartScroll_->setAlignment(Qt::AlignHCenter);
    chartScroll_->setWidget(chart_);
    // The extra height is that of a scroll bar: when the horizontal one appears it takes this
    // strip and leaves the chart its full 300.
    chartScroll_->setFixedHeight(chartHeight + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    column->addWidget(chartScroll_);

    column->addSpacing(20);
    buttons_ = new JoinedToggleButtons(GlobalIndexShouyiliState::rangeLabels(), 0, 11);
    buttons_->setObjectName(QStringLiteral("shouyiRanges"));
    buttons_->setFixedWidth(400);
    column->addWidget(buttons_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return body;
}

// The custom button only opens the dialog; the state hears of the choice once a range has been
// picked.
void GlobalIndexShouyiliBarChartView::onRangePressed(int index) {
    if (index == GlobalIndexShouyiliState::customRange)
        pickCustomRange();
    else
        state_->selectRange(index);
}

QCoro::Task<> GlobalIndexShouyiliBarChartView::pickCustomRange() {
    // The dialog opens on the range now shown and offers days from the first pickable one up to
    // today. The coroutine waits here without blocking the event loop.
    const std::optional<DateRange> picked =
        co_await guarded(this, [this] { return DateRangeDialog::pick(this, firstPickableDay(), today(), rangeOf(*state_)); });
    if (!picked) {
        // Cancelled: the previous button stays the chosen one.
        buttons_->setSelected(state_->selected());
        // Leaves before `picked` is read, as it holds no value here; the state and the chart stay
        // unchanged.
        co_return;
    }
    state_->selectCustomRange(picked->begin, picked->end);
}

void GlobalIndexShouyiliBarChartView::redraw() {
    rangeLine_->setText(rangeText(state_->begin(), state_->end()));
    buttons_->setSelected(state_->selected());
    chart_->setItems(state_->items());
    // A new reply may bring another number of bars, which changes the needed width even when the
    // view keeps its size.
    fitChartWidth();
}

void GlobalIndexShouyiliBarChartView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitChartWidth();
}

void GlobalIndexShouyiliBarChartView::fitChartWidth() {
    const int needed = neededChartWidth(state_->items().size());
    // The scroll area does not resize its widget, so the width is set by hand. For 22 bars, a view
    // 1200 wide gives a chart of 1150, and one 800 wide gives 980, which then scrolls.
    chart_->setFixedWidth(width() >= needed ? width() - 50 : needed);
}

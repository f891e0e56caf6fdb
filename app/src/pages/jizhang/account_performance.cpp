/*
 * Shows an account's performance chart under a multi-choice benchmark dropdown and a rate type
 * box, or a notice in their place. Input flows one way: a clicked row, the box or the chart's
 * range calls AccountPerformanceViewState, whose changed() or chartChanged() leads back to
 * redraw(), which sets the controls from the state. BaselineDropdown is a hand-painted button with
 * a popup of BaselineRow widgets, which are rebuilt only when the list of benchmarks changes.
 */
#include "pages/jizhang/account_performance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/layout/title_card.h"
#include "components/shouyi_chart.h"
#include "pages/jizhang/account_performance_state.h"
#include "utils/clear_layout.h"
#include "utils/text_style.h"
#include "utils/theme.h"

namespace {

constexpr int controlTextSize = 14;
// Kept free of text at the right end by textRect(); paintEvent() centres the arrow in it.
constexpr int arrowSpace = 20;
constexpr int minimumTextWidth = 60;

// A control's label, as wide as asked while the row has room; in a narrow window it gives way
// down to its text, so that both dropdowns stay usable.
class ControlLabel : public QLabel {
public:
    ControlLabel(const QString &text, int width) : QLabel(text), width_(width) {
        setTextStyle(this, controlTextSize);
        setMaximumWidth(width);
    }

    // Replaces only the preferred width. QLabel's own minimumSizeHint() still measures the text,
    // and that is the limit a layout shrinks the label to.
    [[nodiscard]] QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }

private:
    int width_;
};

// A row of the benchmark menu: the whole row answers a click, its check box only shows the choice.
class BaselineRow : public QWidget {
public:
    BaselineRow(const QString &name, std::function<void()> onClick) : onClick_(std::move(onClick)) {
        setObjectName(QStringLiteral("baselineRow"));
        setFixedHeight(BaselineDropdown::rowHeight);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 16, 0);
        layout->setSpacing(10);
        check_ = new QCheckBox(this);
        // Clicks pass through to the row, and without focus the space key can't toggle the box
        // either, so only setChecked() changes the mark.
        check_->setAttribute(Qt::WA_TransparentForMouseEvents);
        check_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(check_);
        auto *label = new QLabel(name, this);
        setTextStyle(label, controlTextSize);
        layout->addWidget(label, 1);
    }

    void setChecked(bool checked) { check_->setChecked(checked); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        QWidget::mouseReleaseEvent(event);
        // A release after dragging off the row is no click. The callback comes last, so nothing
        // here touches the row after it.
        if (rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    QCheckBox *check_;
    std::function<void()> onClick_;
};

}  // namespace

BaselineDropdown::BaselineDropdown(std::function<void(qint64)> onToggle, QWidget *parent)
    : QAbstractButton(parent), onToggle_(std::move(onToggle)) {
    setObjectName(QStringLiteral("baselineDropdown"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextStyle(this, controlTextSize);
    // A popup: a click inside reaches its row and leaves it open; one outside closes it.
    menu_ = new QFrame(this, Qt::Popup);
    menu_->setObjectName(QStringLiteral("baselineMenu"));
    menu_->setFrameShape(QFrame::StyledPanel);
    menu_->setAutoFillBackground(true);
    QPalette palette = menu_->palette();
    palette.setColor(QPalette::Window, theme::card);
    menu_->setPalette(palette);
    rows_ = new QVBoxLayout(menu_);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    connect(this, &QAbstractButton::clicked, this, &BaselineDropdown::openMenu);
}

// Rebuilds the rows only for a different list; a new choice just re-marks them, so an open menu
// keeps its rows while the user ticks several.
void BaselineDropdown::setBaselines(const QList<QJsonObject> &baselines, const QList<qint64> &selected,
                                    const QStringList &names) {
    if (baselines != baselines_) {
        baselines_ = baselines;
        clearLayout(rows_);
        for (const QJsonObject &baseline : baselines) {
            const qint64 bdid = baseline.value(QStringLiteral("bdid")).toInteger();
            rows_->addWidget(new BaselineRow(baseline.value(QStringLiteral("name")).toString(),
                                             [this, bdid] { onToggle_(bdid); }));
        }
        menu_->adjustSize();
    }
    // Row i belongs to baselines[i]. The unchecked cast relies on the layout holding BaselineRow
    // widgets and nothing else, so a divider or stretch put among them would break it.
    for (qsizetype i = 0; i < baselines.size(); ++i) {
        const qint64 bdid = baselines[i].value(QStringLiteral("bdid")).toInteger();
        static_cast<BaselineRow *>(rows_->itemAt(int(i))->widget())->setChecked(selected.contains(bdid));
    }
    setText(names.join(QStringLiteral(", ")));
    update();
}

// Elides for the current width at each call, so the shown text follows a resize while text() keeps
// the full names.
QString BaselineDropdown::shownText() const {
    if (text().isEmpty())
        return QStringLiteral("选择比较基准");
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

// Doesn't depend on the names, so a long choice can't widen the row; extra width comes from the
// layout's stretch. The width is 60 + 20 = 80, and the height stays 36 until the font is taller
// than 20: a font height of 24 gives 40.
QSize BaselineDropdown::sizeHint() const {
    return {minimumTextWidth + arrowSpace, std::max(fontMetrics().height() + 16, 36)};
}

QSize BaselineDropdown::minimumSizeHint() const { return sizeHint(); }

QRect BaselineDropdown::textRect() const { return rect().adjusted(0, 0, -arrowSpace, 0); }

void BaselineDropdown::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(text().isEmpty() ? QPalette::PlaceholderText : QPalette::Text);
    painter.setPen(color);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    // The dropdown's arrow at its right end.
    const QPointF tip(width() - arrowSpace / 2.0, height() / 2.0 + 3);
    // At 200 by 36 the tip is at (190, 21) and the upper corners at (185, 15) and (195, 15), which
    // centres the triangle both ways.
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-5, -6));
    arrow.lineTo(tip + QPointF(5, -6));
    arrow.lineTo(tip);
    arrow.closeSubpath();
    painter.fillPath(arrow, palette().color(QPalette::Text));
}

void BaselineDropdown::openMenu() {
    if (baselines_.isEmpty())
        return;
    menu_->adjustSize();
    // At least as wide as the button: with a button of 240, a hint of 180 becomes 240 and one of
    // 300 stays 300.
    menu_->resize(std::max(width(), menu_->sizeHint().width()), menu_->sizeHint().height());
    // A popup is a window of its own, so its position is given in screen coordinates.
    menu_->move(mapToGlobal(QPoint(0, height())));
    menu_->show();
}

AccountPerformanceView::AccountPerformanceView(const QString &accountIds, QWidget *parent)
    : QWidget(parent), state_(new AccountPerformanceViewState(accountIds, this)) {
    setObjectName(QStringLiteral("performanceView"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    notice_ = new QLabel(QStringLiteral("暂无业绩数据,录入资产一周后展示收益数据"));
    notice_->setObjectName(QStringLiteral("performanceNotice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    setTextStyle(notice_, 15, true, theme::tips);
    column->addWidget(notice_);
    controls_ = createControls();
    column->addWidget(controls_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TitleCard(QStringLiteral("账户业绩表现"), body));

    connect(state_, &AccountPerformanceViewState::changed, this, &AccountPerformanceView::redraw);
    // The chart gets its data first; redraw() follows because new data may also decide between the
    // notice and the controls.
    connect(state_, &AccountPerformanceViewState::chartChanged, this, [this] {
        chart_->setData(state_->chartData());
        redraw();
    });
    redraw();
    state_->loadBaselist();
}

// Reads state_, which exists before the constructor's body runs, and sets the pointers that
// redraw() and the chartChanged() handler use, so it has to be called before either can run.
QWidget *AccountPerformanceView::createControls() {
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("performanceControls"));
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new ControlLabel(QStringLiteral("比较基准"), 110));
    row->addSpacing(5);
    baselines_ = new BaselineDropdown([state = state_](qint64 bdid) { state->toggleBaseline(bdid); });
    row->addWidget(baselines_, 1);
    row->addSpacing(10);
    row->addWidget(new ControlLabel(QStringLiteral("收益率类型"), 130));
    row->addSpacing(5);
    rateType_ = new QComboBox;
    rateType_->setObjectName(QStringLiteral("rateTypeDropdown"));
    rateType_->setFrame(false);
    rateType_->setPlaceholderText(QStringLiteral("请选择"));
    setTextStyle(rateType_, controlTextSize, true);
    // The item data carries the key the state works with and redraw() looks up, so the labels can
    // be reworded freely.
    rateType_->addItem(QStringLiteral("时间加权"), AccountPerformanceViewState::timeWeighted);
    rateType_->addItem(QStringLiteral("资金加权"), AccountPerformanceViewState::moneyWeighted);
    // `activated` comes only from the user; the redraw's own setCurrentIndex calls no one.
    connect(rateType_, &QComboBox::activated, this,
            [this](int index) { state_->setRateType(rateType_->itemData(index).toString()); });
    row->addWidget(rateType_);
    column->addLayout(row);
    column->addSpacing(25);

    chart_ = new ShouyiChart(state_->chartData(),
                             [state = state_](const QString &begin, const QString &end) { state->setRange(begin, end); },
                             {.mode = QStringLiteral("account")}, controls);
    chart_->setObjectName(QStringLiteral("performanceChart"));
    column->addWidget(chart_);
    return controls;
}

void AccountPerformanceView::redraw() {
    const bool notice = state_->showsNotice();
    notice_->setVisible(notice);
    controls_->setVisible(!notice);
    baselines_->setBaselines(state_->baselines(), state_->selected(), state_->selectedNames());
    // A rate type without an item gives -1, which clears the choice and lets the placeholder show.
    rateType_->setCurrentIndex(rateType_->findData(state_->rateType()));
}

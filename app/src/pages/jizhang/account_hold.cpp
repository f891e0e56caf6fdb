/*
 * Builds a fixed header over a scrolling list of holdings and draws both from MyHoldViewState. The
 * constructor creates arrow_ and list_ first, because redraw() uses both, then connects changed(),
 * draws the still empty list and only then opens the state, so that no update is missed. A click
 * on the arrow only tells the state; the new order and the arrow's direction come back through
 * changed().
 */
#include "pages/jizhang/account_hold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/list_entry.h"
#include "pages/jizhang/account_hold_state.h"
#include "utils/clear_layout.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "utils/utils.h"

namespace {


// A plain QWidget paints no background of its own, so auto-fill has to be on for the Window colour
// to show.
void fillWith(QWidget *widget, const QColor &color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget *divider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillWith(line, theme::rule);
    return line;
}

}  // namespace

MyHoldView::MyHoldView(QWidget *parent) : QWidget(parent), state_(new MyHoldViewState(this)) {
    setObjectName(QStringLiteral("myHoldView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeader());

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("holdList"));
    fillWith(list, theme::card);
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(list);
    // Lets the list follow the viewport's width, which matters with the horizontal bar switched
    // off, and grow with its rows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);

    connect(state_, &MyHoldViewState::changed, this, &MyHoldView::redraw);
    redraw();
    state_->open();
}

QWidget *MyHoldView::createHeader() {
    auto *header = new QWidget(this);
    fillWith(header, theme::card);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 8, 15, 8);
    auto *name = new QLabel(QStringLiteral("名称"), header);
    setTextStyle(name, 14, true);
    row->addWidget(name);
    row->addStretch();
    auto *zdf = new QLabel(QStringLiteral("涨跌幅"), header);
    setTextStyle(zdf, 14, true);
    row->addWidget(zdf);
    arrow_ = new QToolButton(header);
    arrow_->setObjectName(QStringLiteral("sortArrow"));
    arrow_->setAutoRaise(true);
    arrow_->setCursor(Qt::PointingHandCursor);
    QPalette palette = arrow_->palette();
    palette.setColor(QPalette::ButtonText, theme::primary);
    palette.setColor(QPalette::WindowText, theme::primary);
    arrow_->setPalette(palette);
    connect(arrow_, &QToolButton::clicked, state_, &MyHoldViewState::toggleOrder);
    row->addWidget(arrow_);
    return header;
}

// Builds all rows anew in the state's order, without matching them to the old ones, so a re-sort
// and a new quote take the same path.
void MyHoldView::redraw() {
    arrow_->setArrowType(state_->ascending() ? Qt::UpArrow : Qt::DownArrow);
    clearLayout(list_);
    for (const QJsonObject &holding : state_->holdings()) {
        auto *zdf = new QLabel(MyHoldViewState::zdfText(holding));
        zdf->setObjectName(QStringLiteral("holdZdf"));
        setTextStyle(zdf, 15, true, theme::changeColor(getDoubleFrom(holding.value(QStringLiteral("zdf")))));
        list_->addWidget(listEntry(holding.value(QStringLiteral("name")).toString(),
                                   holding.value(QStringLiteral("code")).toString(), zdf));
        list_->addWidget(divider());
    }
    // Takes the spare height below the last divider, so that a short list stays at the top.
    list_->addStretch();
}

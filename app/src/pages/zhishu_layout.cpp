/*
 * Builds the frame of the index pages, an app bar above a scrolling column of cards, and the
 * returns card with its help icon. createScrollingPage installs its layout on the page and returns
 * the inner column, to which the caller adds its cards.
 */
#include "pages/zhishu_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include "components/layout/app_bar.h"
#include "components/layout/title_card.h"
#include "pages/zhishu_records.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/tap_tooltip.h"

// The scroll area is returned without a parent, so the caller must put it in a layout to give it
// an owner. It owns body, which in turn owns the column.
CardColumn createCardColumn() {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, the body has to follow the viewport's width, which the resizable
    // setting above provides.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    QPalette sheet = body->palette();
    sheet.setColor(QPalette::Window, theme::background);
    body->setPalette(sheet);
    // Without this the body would not paint the window colour set in its palette.
    body->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(5, 5, 5, 0);
    column->setSpacing(10);
    scroll->setWidget(body);
    return {scroll, column};
}

QVBoxLayout *createScrollingPage(QWidget *page, const QString &title) {
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(createAppbar(title));
    const CardColumn cards = createCardColumn();
    // The stretch of 1 gives the scroll area the height left over by the app bar.
    outer->addWidget(cards.scroll, 1);
    return cards.column;
}

QFrame *createShouyiCard(QWidget *chart) {
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("业绩表现"), title);
    label->setObjectName(QStringLiteral("cardTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    row->addWidget(label);
    auto *help = new QToolButton(title);
    help->setObjectName(QStringLiteral("shouyiHelp"));
    help->setIcon(icon(IconKind::Tips, 16, theme::tips));
    help->setAutoRaise(true);
    help->setCursor(Qt::PointingHandCursor);
    row->addWidget(help);
    // Keeps the label and the icon together at the left.
    row->addStretch();

    // The title text is left empty because the row built above takes its place.
    auto *card = new TitleCard(QString(), chart, title);
    // The tip floats over the card, above the icon.
    auto *tip = new TapTooltip(card);
    tip->explain(help, zhishu::shouyiHelpText());
    return card;
}

/*
 * Stacks the head row, the rule and the content in one column; the outer layout has no margins, so
 * the rule spans the card while the content gets its own inset.
 */
#include "components/layout/title_card.h"

#include <QVBoxLayout>

#include "components/layout/card_head.h"

TitleCard::TitleCard(const QString &title, QWidget *content, QWidget *titleView, QWidget *parent)
    : QFrame(parent) {
    styleAsCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cardHeadRow(title, titleView));
    layout->addWidget(horizontalRule(this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(content);
    layout->addLayout(body);
}

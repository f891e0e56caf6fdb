/*
 * Assembles a card whose head row folds the body away. Clicks on the arrow and mouse releases on
 * the head both lead to setExpanded, which keeps the flag, the body's visibility and the arrow in
 * step and then signals the change.
 */
#include "components/layout/expansion_title_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/layout/card_head.h"

ExpantionTitleCard::ExpantionTitleCard(const QString &title, const QList<QWidget *> &children,
                                       bool initiallyExpanded, QWidget *parent)
    : QFrame(parent), arrow_(new QToolButton(this)), body_(new QWidget(this)) {
    styleAsCard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = head_ = new QWidget(this);
    head->setObjectName(QStringLiteral("expansionHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 6, 0);
    headLayout->addWidget(cardHeadRow(title), 1);
    arrow_->setAutoRaise(true);
    headLayout->addWidget(arrow_);
    layout->addWidget(head);
    // The whole head row toggles, like the arrow.
    connect(arrow_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    head->installEventFilter(this);

    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : children)
        bodyLayout->addWidget(child);
    layout->addWidget(body_);

    // Starting from the opposite state gets the call below past setExpanded's early return, so the
    // body and the arrow are set up in either case.
    expanded_ = !initiallyExpanded;
    setExpanded(initiallyExpanded);
}

void ExpantionTitleCard::setExpanded(bool expanded) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    body_->setVisible(expanded);
    arrow_->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    Q_EMIT expansionChanged(expanded);
}

bool ExpantionTitleCard::eventFilter(QObject *watched, QEvent *event) {
    // The arrow handles its own click and does not pass it on to the head, so one click on it
    // toggles once.
    if (watched == head_ && event->type() == QEvent::MouseButtonRelease) {
        setExpanded(!expanded_);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

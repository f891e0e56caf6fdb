#include "components/layout/card_head.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "utils/icons.h"
#include "utils/theme.h"

QFrame *styleAsCard(QFrame *card) {
    card->setObjectName(QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 4px; }"));
    return card;
}

QWidget *cardHeadRow(const QString &title, QWidget *titleView) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(iconPixmap(IconKind::ImportantLabel, 15, theme::primary));
    layout->addWidget(iconLabel);
    if (titleView) {
        layout->addWidget(titleView, 1);
    } else {
        auto *label = new QLabel(title, row);
        label->setObjectName(QStringLiteral("cardTitle"));
        label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
        layout->addWidget(label, 1);
    }
    return row;
}

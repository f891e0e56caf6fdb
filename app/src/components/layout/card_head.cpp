#include "components/layout/card_head.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "utils/icons.h"
#include "utils/text_style.h"
#include "utils/theme.h"

namespace {

// Paints a card's white rounded face under its children. A style sheet would draw the same, but
// it sends every widget inside the card through the style-sheet engine, which made building the
// dashboard's cards a large part of the app's start.
class CardFace : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *card = static_cast<QWidget *>(watched);
            QPainter painter(card);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::card);
            painter.drawRoundedRect(QRectF(card->rect()), 4, 4);
        }
        return false;
    }
};

}  // namespace

QFrame *styleAsCard(QFrame *card) {
    card->setObjectName(QStringLiteral("card"));
    card->installEventFilter(new CardFace(card));
    return card;
}

QFrame *horizontalRule(QWidget *parent) {
    auto *rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, theme::rule);
    rule->setPalette(palette);
    return rule;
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
        setTextStyle(label, 15, true);
        layout->addWidget(label, 1);
    }
    return row;
}

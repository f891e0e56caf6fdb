/*
 * Lays out a menu row as icon, title and arrow and turns a left click on it into a call of the
 * stored action. The constructor builds the look; the mouse handler is the only place where the
 * action runs.
 */
#include "pages/nav_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

NavRow::NavRow(const QIcon &icon, const QString &title, std::function<void()> onTap, const QColor &titleColour,
               QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("navRow"));
    setCursor(Qt::PointingHandCursor);
    // A QWidget subclass paints its stylesheet background and border only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#navRow { background: white; border-bottom: 1px solid #EDEDED; }"));
    setMinimumHeight(48);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(22, 22));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("navRowTitle"));
    // An invalid colour, the default, adds no colour rule, so the title keeps the inherited one.
    titleLabel->setStyleSheet(QStringLiteral("font-size: 14px; %1")
                                  .arg(titleColour.isValid() ? QStringLiteral("color: %1;").arg(titleColour.name())
                                                             : QString()));
    auto *arrow = new QLabel(QStringLiteral("›"), this);
    arrow->setStyleSheet(QStringLiteral("font-size: 20px; color: #9E9E9E;"));
    layout->addWidget(iconLabel);
    layout->addWidget(titleLabel, 1);
    layout->addWidget(arrow);
}

void NavRow::mouseReleaseEvent(QMouseEvent *event) {
    // Moving off the row before letting go cancels the tap, and an empty action is skipped, since
    // calling it would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

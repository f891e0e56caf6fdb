#include "widgets/side_drawer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SideDrawer::SideDrawer(QWidget *content, int width, QWidget *over) : QWidget(over), panel_(new QWidget(this)) {
    setObjectName(QStringLiteral("sideDrawer"));
    panel_->setObjectName(QStringLiteral("sideDrawerPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("#sideDrawerPanel { background: white; }"));
    panel_->setFixedWidth(width);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    over->installEventFilter(this);
    hide();
}

void SideDrawer::open() {
    fit();
    show();
    raise();
}

void SideDrawer::close() { hide(); }

void SideDrawer::fit() {
    setGeometry(parentWidget()->rect());
    panel_->setGeometry(0, 0, panel_->width(), height());
}

void SideDrawer::mousePressEvent(QMouseEvent *event) {
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void SideDrawer::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }

bool SideDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        fit();
    return QWidget::eventFilter(watched, event);
}

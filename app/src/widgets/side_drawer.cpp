/*
 * Lays one widget over the whole parent, painting the dimmed backdrop itself and holding the panel
 * at one edge. Opening fits it to the parent first, because resizes are followed only while it is
 * visible.
 */
#include "widgets/side_drawer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SideDrawer::SideDrawer(QWidget *content, int width, QWidget *over, Qt::Edge edge)
    : QWidget(over), panel_(new QWidget(this)), edge_(edge) {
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

void SideDrawer::close() {
    // Hidden before the signal, so a listener already finds isOpen false.
    hide();
    Q_EMIT closed();
}

void SideDrawer::fit() {
    setGeometry(parentWidget()->rect());
    // In a parent 400 px wide, a 300 px panel at the right edge starts at 100.
    const int left = edge_ == Qt::RightEdge ? width() - panel_->width() : 0;
    panel_->setGeometry(left, 0, panel_->width(), height());
}

void SideDrawer::mousePressEvent(QMouseEvent *event) {
    // Only presses outside the panel close the drawer; those on its bare areas do nothing.
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

// Alpha 90 of 255 darkens what lies beneath by about a third.
void SideDrawer::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }

bool SideDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        fit();
    return QWidget::eventFilter(watched, event);
}

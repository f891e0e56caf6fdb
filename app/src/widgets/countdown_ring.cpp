/*
 * Paints a full circle, an arc over it for the current value, and the number on top.
 */
#include "widgets/countdown_ring.h"

#include <QPainter>

#include "utils/theme.h"

CountdownRing::CountdownRing(int maximum, QWidget *parent) : QWidget(parent), maximum_(maximum) {
    setFixedSize(35, 35);
}

void CountdownRing::setValue(int value) {
    value_ = value;
    update();
}

void CountdownRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(theme::rule, 3));
    p.drawEllipse(ring);
    p.setPen(QPen(theme::primary, 3, Qt::SolidLine, Qt::RoundCap));
    // Arc angles count sixteenths of a degree and negative spans run clockwise, here from the top:
    // 15 of 60 gives -1440, a quarter turn.
    const int span = maximum_ > 0 ? -360 * 16 * value_ / maximum_ : 0;
    p.drawArc(ring, 90 * 16, span);
    p.setPen(theme::text);
    p.drawText(rect(), Qt::AlignCenter, QString::number(value_));
}

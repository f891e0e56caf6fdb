/*
 * Draws a three-quarter arc whose start angle comes from an endlessly repeating one-second
 * animation, each new value asking for a repaint. Show and hide events start and stop the
 * animation, so a hidden indicator uses no timer.
 */
#include "widgets/busy_indicator.h"

#include <QPainter>

#include "utils/theme.h"

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("busyIndicator"));
    spin_.setStartValue(0);
    spin_.setEndValue(360);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 3 pixels a side leaves room for the 4-pixel pen, which reaches 2 beyond the
    // circle: a 36-pixel widget gets a 30-pixel circle.
    const int side = qMin(width(), height()) - 6;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(theme::primary, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise.
    p.drawArc(circle, -spin_.currentValue().toInt() * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event) {
    spin_.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    spin_.stop();
    QWidget::hideEvent(event);
}

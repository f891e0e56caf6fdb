/*
 * Asks a QIcon for a pixmap at the widget's size and screen scale, then paints it in the middle.
 */
#include "widgets/fitted_image.h"

#include <QPainter>

FittedImage::FittedImage(const QString &resource, QWidget *parent)
    : QWidget(parent), resource_(resource), image_(resource) {}

void FittedImage::paintEvent(QPaintEvent *) {
    const QPixmap pixmap = image_.pixmap(size(), devicePixelRatioF());
    if (pixmap.isNull())
        return;
    // In logical pixels, the unit of width() and height(): 200 pixels at scale 2 count as 100.
    const QSizeF shown = pixmap.deviceIndependentSize();
    const QPointF at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    QPainter(this).drawPixmap(at, pixmap);
}

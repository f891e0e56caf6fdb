#include "utils/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

void drawInfo(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s));
    p.drawLine(QPointF(0.5 * s, 0.45 * s), QPointF(0.5 * s, 0.7 * s));
    p.drawPoint(QPointF(0.5 * s, 0.3 * s));
}

void drawImportantLabel(QPainter &p, qreal s) {
    QPainterPath tag;
    tag.moveTo(0.1 * s, 0.25 * s);
    tag.lineTo(0.65 * s, 0.25 * s);
    tag.lineTo(0.9 * s, 0.5 * s);
    tag.lineTo(0.65 * s, 0.75 * s);
    tag.lineTo(0.1 * s, 0.75 * s);
    tag.lineTo(0.3 * s, 0.5 * s);
    tag.closeSubpath();
    p.fillPath(tag, p.pen().color());
}

void drawTips(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.25 * s, 0.08 * s, 0.5 * s, 0.5 * s));
    p.drawLine(QPointF(0.4 * s, 0.62 * s), QPointF(0.6 * s, 0.62 * s));
    p.drawLine(QPointF(0.4 * s, 0.75 * s), QPointF(0.6 * s, 0.75 * s));
    p.drawLine(QPointF(0.45 * s, 0.88 * s), QPointF(0.55 * s, 0.88 * s));
}

void drawBack(QPainter &p, qreal s) {
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.85 * s, 0.5 * s));
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.45 * s, 0.25 * s));
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.45 * s, 0.75 * s));
}

void drawEye(QPainter &p, qreal s, bool crossed) {
    QPainterPath lids;
    lids.moveTo(0.08 * s, 0.5 * s);
    lids.quadTo(0.5 * s, 0.05 * s, 0.92 * s, 0.5 * s);
    lids.quadTo(0.5 * s, 0.95 * s, 0.08 * s, 0.5 * s);
    p.drawPath(lids);
    p.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.13 * s, 0.13 * s);
    if (crossed)
        p.drawLine(QPointF(0.15 * s, 0.85 * s), QPointF(0.85 * s, 0.15 * s));
}

void drawPhone(QPainter &p, qreal s) {
    p.drawRoundedRect(QRectF(0.28 * s, 0.08 * s, 0.44 * s, 0.84 * s), 0.08 * s, 0.08 * s);
    p.drawLine(QPointF(0.45 * s, 0.8 * s), QPointF(0.55 * s, 0.8 * s));
}

void drawSms(QPainter &p, qreal s) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(0.1 * s, 0.15 * s, 0.8 * s, 0.55 * s), 0.1 * s, 0.1 * s);
    bubble.moveTo(0.3 * s, 0.7 * s);
    bubble.lineTo(0.25 * s, 0.88 * s);
    bubble.lineTo(0.45 * s, 0.7 * s);
    p.drawPath(bubble);
    for (const qreal x : {0.32, 0.5, 0.68})
        p.drawPoint(QPointF(x * s, 0.43 * s));
}

}  // namespace

QPixmap iconPixmap(IconKind kind, int size, const QColor &color) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, std::max(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = size;
    switch (kind) {
    case IconKind::Info: drawInfo(p, s); break;
    case IconKind::ImportantLabel: drawImportantLabel(p, s); break;
    case IconKind::Tips: drawTips(p, s); break;
    case IconKind::Back: drawBack(p, s); break;
    case IconKind::Eye: drawEye(p, s, false); break;
    case IconKind::EyeOff: drawEye(p, s, true); break;
    case IconKind::Phone: drawPhone(p, s); break;
    case IconKind::Sms: drawSms(p, s); break;
    }
    return pixmap;
}

QIcon icon(IconKind kind, int size, const QColor &color) { return QIcon(iconPixmap(kind, size, color)); }

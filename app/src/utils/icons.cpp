/*
 * Draws the app's icons from lines and shapes, with no image files. iconPixmap prepares a
 * transparent pixmap and a painter whose pen carries the colour and stroke width, then picks one
 * draw function by kind; icon wraps the result. The draw functions place everything as fractions
 * of the side s, with y growing downwards, so one drawing serves every size. They take the colour
 * from the pen and must leave the painter as they found it.
 */
#include "utils/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// The dot is a single point, visible as a round spot because the pen is wide and has round caps.
// It lies 0.15 s from the stem: at size 20 that is 3 units, of which the pen's two round ends take
// 1 each, leaving a gap of 1.
void drawInfo(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s));
    p.drawLine(QPointF(0.5 * s, 0.45 * s), QPointF(0.5 * s, 0.7 * s));
    p.drawPoint(QPointF(0.5 * s, 0.3 * s));
}

// An exclamation mark in a circle: the info sign upside down.
void drawError(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s));
    // The gap between stem and dot is 0.15 s, as in drawInfo.
    p.drawLine(QPointF(0.5 * s, 0.28 * s), QPointF(0.5 * s, 0.55 * s));
    p.drawPoint(QPointF(0.5 * s, 0.7 * s));
}

// A filled tag pointing right; the last point, at 0.3 s, cuts the notch into its left edge.
// fillPath paints no outline, so the pen serves only as the source of the colour.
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

// A light bulb: the round glass ends at 0.58 s, and the lines of the socket follow below it, the
// last one shorter.
void drawTips(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.25 * s, 0.08 * s, 0.5 * s, 0.5 * s));
    p.drawLine(QPointF(0.4 * s, 0.62 * s), QPointF(0.6 * s, 0.62 * s));
    p.drawLine(QPointF(0.4 * s, 0.75 * s), QPointF(0.6 * s, 0.75 * s));
    p.drawLine(QPointF(0.45 * s, 0.88 * s), QPointF(0.55 * s, 0.88 * s));
}

void drawBack(QPainter &p, qreal s) {
    // All three strokes start at the tip on the left, and the head's two run back from it at 45
    // degrees.
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.85 * s, 0.5 * s));
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.45 * s, 0.25 * s));
    p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.45 * s, 0.75 * s));
}

void drawEye(QPainter &p, qreal s, bool crossed) {
    QPainterPath lids;
    // A quadratic curve reaches only halfway to its control point: with ends at 0.5 and the
    // control at 0.05, the upper lid peaks at 0.275 s. The lower lid mirrors it at 0.725 s, which
    // leaves room for the pupil, from 0.37 to 0.63 s.
    lids.moveTo(0.08 * s, 0.5 * s);
    lids.quadTo(0.5 * s, 0.05 * s, 0.92 * s, 0.5 * s);
    lids.quadTo(0.5 * s, 0.95 * s, 0.08 * s, 0.5 * s);
    p.drawPath(lids);
    p.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.13 * s, 0.13 * s);
    if (crossed)
        p.drawLine(QPointF(0.15 * s, 0.85 * s), QPointF(0.85 * s, 0.15 * s));
}

// An upright rounded body with a short bar near its lower end.
void drawPhone(QPainter &p, qreal s) {
    p.drawRoundedRect(QRectF(0.28 * s, 0.08 * s, 0.44 * s, 0.84 * s), 0.08 * s, 0.08 * s);
    p.drawLine(QPointF(0.45 * s, 0.8 * s), QPointF(0.55 * s, 0.8 * s));
}

void drawSms(QPainter &p, qreal s) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(0.1 * s, 0.15 * s, 0.8 * s, 0.55 * s), 0.1 * s, 0.1 * s);
    // The body's lower edge is at 0.15 + 0.55 = 0.7 s, so the tail must start and end at that
    // height to hang from it.
    bubble.moveTo(0.3 * s, 0.7 * s);
    bubble.lineTo(0.25 * s, 0.88 * s);
    bubble.lineTo(0.45 * s, 0.7 * s);
    p.drawPath(bubble);
    for (const qreal x : {0.32, 0.5, 0.68})
        p.drawPoint(QPointF(x * s, 0.43 * s));
}

void drawPerson(QPainter &p, qreal s) {
    p.drawEllipse(QPointF(0.5 * s, 0.32 * s), 0.17 * s, 0.17 * s);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse. Its centre is at 0.58 + 0.3 = 0.88 s, where the shoulders
    // end; the lower half of the rectangle would leave the icon but is not drawn.
    p.drawArc(QRectF(0.18 * s, 0.58 * s, 0.64 * s, 0.6 * s), 0, 180 * 16);
}

// The door frame is open on its left side. Going out, the arrow runs left from 0.6 to 0.1 s;
// coming in, it runs right from 0.15 to 0.65 s.
void drawDoorArrow(QPainter &p, qreal s, bool out) {
    p.drawPolyline(QPolygonF({QPointF(0.55 * s, 0.15 * s), QPointF(0.85 * s, 0.15 * s), QPointF(0.85 * s, 0.85 * s),
                              QPointF(0.55 * s, 0.85 * s)}));
    const qreal tip = out ? 0.1 : 0.65, tail = out ? 0.6 : 0.15;
    p.drawLine(QPointF(tail * s, 0.5 * s), QPointF(tip * s, 0.5 * s));
    // The head's strokes end 0.15 s behind the tip, so the side changes with the direction: 0.25 s
    // going out, 0.5 s coming in.
    const qreal back = out ? tip + 0.15 : tip - 0.15;
    p.drawLine(QPointF(tip * s, 0.5 * s), QPointF(back * s, 0.35 * s));
    p.drawLine(QPointF(tip * s, 0.5 * s), QPointF(back * s, 0.65 * s));
}

// The corner radius is half the tube's width, which makes its ends fully round. The tube ends at
// 0.68 s and the bulb starts at 0.64 s, so the two overlap.
void drawThermometer(QPainter &p, qreal s) {
    p.drawRoundedRect(QRectF(0.42 * s, 0.08 * s, 0.16 * s, 0.6 * s), 0.08 * s, 0.08 * s);
    p.drawEllipse(QPointF(0.5 * s, 0.78 * s), 0.14 * s, 0.14 * s);
}

// Two lines across make three rows of nearly equal height, and one line down sets off a narrower
// first column.
void drawTable(QPainter &p, qreal s) {
    p.drawRect(QRectF(0.12 * s, 0.18 * s, 0.76 * s, 0.64 * s));
    p.drawLine(QPointF(0.12 * s, 0.4 * s), QPointF(0.88 * s, 0.4 * s));
    p.drawLine(QPointF(0.12 * s, 0.61 * s), QPointF(0.88 * s, 0.61 * s));
    p.drawLine(QPointF(0.38 * s, 0.18 * s), QPointF(0.38 * s, 0.82 * s));
}

// Two opposite arrows, each with half a head on its outer side, so the space between the shafts
// stays free.
void drawCompare(QPainter &p, qreal s) {
    p.drawLine(QPointF(0.15 * s, 0.35 * s), QPointF(0.8 * s, 0.35 * s));
    p.drawLine(QPointF(0.8 * s, 0.35 * s), QPointF(0.65 * s, 0.2 * s));
    p.drawLine(QPointF(0.85 * s, 0.65 * s), QPointF(0.2 * s, 0.65 * s));
    p.drawLine(QPointF(0.2 * s, 0.65 * s), QPointF(0.35 * s, 0.8 * s));
}

void drawLineChart(QPainter &p, qreal s) {
    // The axes are one stroke, down the left side and along the bottom. In the curve below, a
    // smaller y is a higher value.
    p.drawPolyline(QPolygonF({QPointF(0.12 * s, 0.1 * s), QPointF(0.12 * s, 0.88 * s), QPointF(0.9 * s, 0.88 * s)}));
    p.drawPolyline(QPolygonF({QPointF(0.2 * s, 0.7 * s), QPointF(0.42 * s, 0.45 * s), QPointF(0.6 * s, 0.6 * s),
                              QPointF(0.85 * s, 0.25 * s)}));
}

void drawBarChart(QPainter &p, qreal s) {
    // Each bar is one pen stroke up from the baseline at 0.88 s, so a smaller top makes a taller
    // bar: 0.25 gives a height of 0.63 s. The first entry spells out std::pair because the type of
    // the whole list is deduced from it.
    for (const auto &[x, top] : {std::pair{0.22, 0.5}, {0.44, 0.25}, {0.66, 0.6}, {0.86, 0.4}})
        p.drawLine(QPointF(x * s, 0.88 * s), QPointF(x * s, top * s));
}

// The line near the left edge marks the spine.
void drawBook(QPainter &p, qreal s) {
    p.drawRect(QRectF(0.2 * s, 0.12 * s, 0.6 * s, 0.76 * s));
    p.drawLine(QPointF(0.32 * s, 0.12 * s), QPointF(0.32 * s, 0.88 * s));
}

void drawArticle(QPainter &p, qreal s) {
    p.drawRect(QRectF(0.18 * s, 0.12 * s, 0.64 * s, 0.76 * s));
    for (const qreal y : {0.32, 0.5, 0.68})
        p.drawLine(QPointF(0.3 * s, y * s), QPointF(0.7 * s, y * s));
}

// A slash between two angle brackets.
void drawCode(QPainter &p, qreal s) {
    p.drawPolyline(QPolygonF({QPointF(0.35 * s, 0.25 * s), QPointF(0.1 * s, 0.5 * s), QPointF(0.35 * s, 0.75 * s)}));
    p.drawPolyline(QPolygonF({QPointF(0.65 * s, 0.25 * s), QPointF(0.9 * s, 0.5 * s), QPointF(0.65 * s, 0.75 * s)}));
    p.drawLine(QPointF(0.56 * s, 0.18 * s), QPointF(0.44 * s, 0.82 * s));
}

// Three rows of two cells; the columns run from 0.2 to 0.44 s and from 0.56 to 0.8 s, which
// centres the grid.
void drawDataSet(QPainter &p, qreal s) {
    for (const qreal y : {0.2, 0.44, 0.68})
        for (const qreal x : {0.2, 0.56})
            p.drawRect(QRectF(x * s, y * s, 0.24 * s, 0.14 * s));
}

// The letter A in a circle, made of strokes so that no font is needed. At the height of the
// crossbar, 0.55 s, the legs are about 0.4 and 0.6 s across, so its ends meet them.
void drawAuto(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.12 * s, 0.12 * s, 0.76 * s, 0.76 * s));
    p.drawPolyline(QPolygonF({QPointF(0.34 * s, 0.7 * s), QPointF(0.5 * s, 0.28 * s), QPointF(0.66 * s, 0.7 * s)}));
    p.drawLine(QPointF(0.4 * s, 0.55 * s), QPointF(0.6 * s, 0.55 * s));
}

// Three bars in a frame, standing on a baseline at 0.72 s, clear of the frame's lower edge.
void drawAssessment(QPainter &p, qreal s) {
    p.drawRect(QRectF(0.14 * s, 0.14 * s, 0.72 * s, 0.72 * s));
    for (const auto &[x, top] : {std::pair{0.32, 0.55}, {0.5, 0.35}, {0.68, 0.45}})
        p.drawLine(QPointF(x * s, 0.72 * s), QPointF(x * s, top * s));
}

void drawEdit(QPainter &p, qreal s) {
    p.drawPolygon(QPolygonF({QPointF(0.2 * s, 0.8 * s), QPointF(0.22 * s, 0.64 * s), QPointF(0.66 * s, 0.2 * s),
                             QPointF(0.8 * s, 0.34 * s), QPointF(0.36 * s, 0.78 * s)}));
    // Both ends lie on the long sides of the pencil, so moving its corners means moving this line
    // too.
    p.drawLine(QPointF(0.56 * s, 0.3 * s), QPointF(0.7 * s, 0.44 * s));
}

void drawDelete(QPainter &p, qreal s) {
    p.drawLine(QPointF(0.16 * s, 0.26 * s), QPointF(0.84 * s, 0.26 * s));
    p.drawPolyline(QPolygonF({QPointF(0.4 * s, 0.26 * s), QPointF(0.42 * s, 0.14 * s), QPointF(0.58 * s, 0.14 * s),
                              QPointF(0.6 * s, 0.26 * s)}));
    // The bin is left open at the top because the lid line above closes it; both are at 0.26 s.
    p.drawPolyline(QPolygonF({QPointF(0.24 * s, 0.26 * s), QPointF(0.3 * s, 0.86 * s), QPointF(0.7 * s, 0.86 * s),
                              QPointF(0.76 * s, 0.26 * s)}));
    for (const qreal x : {0.43, 0.57})
        p.drawLine(QPointF(x * s, 0.4 * s), QPointF(x * s, 0.72 * s));
}

void drawAdd(QPainter &p, qreal s) {
    p.drawLine(QPointF(0.5 * s, 0.18 * s), QPointF(0.5 * s, 0.82 * s));
    p.drawLine(QPointF(0.18 * s, 0.5 * s), QPointF(0.82 * s, 0.5 * s));
}

void drawSearch(QPainter &p, qreal s) {
    p.drawEllipse(QPointF(0.42 * s, 0.42 * s), 0.24 * s, 0.24 * s);
    // On the diagonal the lens ends at about 0.42 + 0.24 × 0.71 = 0.59 s, so the handle starts
    // right at its rim.
    p.drawLine(QPointF(0.6 * s, 0.6 * s), QPointF(0.84 * s, 0.84 * s));
}

void drawCalendar(QPainter &p, qreal s) {
    p.drawRect(QRectF(0.14 * s, 0.2 * s, 0.72 * s, 0.66 * s));
    p.drawLine(QPointF(0.14 * s, 0.38 * s), QPointF(0.86 * s, 0.38 * s));
    // The two rings straddle the top edge at 0.2 s, from 0.1 to 0.28 s.
    for (const qreal x : {0.34, 0.66})
        p.drawLine(QPointF(x * s, 0.1 * s), QPointF(x * s, 0.28 * s));
}

// Two arrows chasing each other round a circle.
void drawCurrencyExchange(QPainter &p, qreal s) {
    const QRectF circle(0.18 * s, 0.18 * s, 0.64 * s, 0.64 * s);
    // The arcs cover 20 to 160 and 200 to 340 degrees, which leaves a gap of 40 degrees on the
    // right and on the left. Each head has its tip where its arc starts: 20 degrees is about (0.8,
    // 0.39) s. Changing the angles means moving the heads.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.drawPolyline(QPolygonF({QPointF(0.68 * s, 0.3 * s), QPointF(0.8 * s, 0.4 * s), QPointF(0.9 * s, 0.28 * s)}));
    p.drawPolyline(QPolygonF({QPointF(0.32 * s, 0.7 * s), QPointF(0.2 * s, 0.6 * s), QPointF(0.1 * s, 0.72 * s)}));
}

// Only an outline, since the painter has no brush set; drawPolygon closes the shape itself. The
// left edge is straight, without the notch of drawImportantLabel.
void drawLabel(QPainter &p, qreal s) {
    p.drawPolygon(QPolygonF({QPointF(0.1 * s, 0.28 * s), QPointF(0.64 * s, 0.28 * s), QPointF(0.9 * s, 0.5 * s),
                             QPointF(0.64 * s, 0.72 * s), QPointF(0.1 * s, 0.72 * s)}));
}

void drawYen(QPainter &p, qreal s) {
    p.drawPolyline(QPolygonF({QPointF(0.25 * s, 0.15 * s), QPointF(0.5 * s, 0.5 * s), QPointF(0.75 * s, 0.15 * s)}));
    // The stem starts where the two arms meet, and the two bars cross it below that point.
    p.drawLine(QPointF(0.5 * s, 0.5 * s), QPointF(0.5 * s, 0.88 * s));
    p.drawLine(QPointF(0.28 * s, 0.55 * s), QPointF(0.72 * s, 0.55 * s));
    p.drawLine(QPointF(0.28 * s, 0.7 * s), QPointF(0.72 * s, 0.7 * s));
}

// "»": onwards.
void drawDoubleArrow(QPainter &p, qreal s) {
    // Each chevron is 0.25 s wide, so the first ends at 0.45 s, just before the second begins at
    // 0.5 s.
    for (const qreal x : {0.2, 0.5})
        p.drawPolyline(QPolygonF({QPointF(x * s, 0.25 * s), QPointF((x + 0.25) * s, 0.5 * s), QPointF(x * s, 0.75 * s)}));
}

// A floppy disk: its shutter at the top, its label below.
void drawSave(QPainter &p, qreal s) {
    // The upper right corner is cut off, as on a real disk.
    p.drawPolygon(QPolygonF({QPointF(0.15 * s, 0.15 * s), QPointF(0.72 * s, 0.15 * s), QPointF(0.85 * s, 0.28 * s),
                             QPointF(0.85 * s, 0.85 * s), QPointF(0.15 * s, 0.85 * s)}));
    p.drawRect(QRectF(0.3 * s, 0.15 * s, 0.36 * s, 0.2 * s));
    p.drawRect(QRectF(0.3 * s, 0.52 * s, 0.4 * s, 0.33 * s));
}

void drawNewLabel(QPainter &p, qreal s) {
    // The outline stays open at the upper right, between 0.56 s on the top edge and the point of
    // the tag, to make room for the plus sign, which is centred on (0.78, 0.23) s.
    p.drawPolyline(QPolygonF({QPointF(0.56 * s, 0.28 * s), QPointF(0.1 * s, 0.28 * s), QPointF(0.1 * s, 0.72 * s),
                              QPointF(0.64 * s, 0.72 * s), QPointF(0.9 * s, 0.5 * s)}));
    p.drawLine(QPointF(0.78 * s, 0.08 * s), QPointF(0.78 * s, 0.38 * s));
    p.drawLine(QPointF(0.63 * s, 0.23 * s), QPointF(0.93 * s, 0.23 * s));
}

void drawRemoveCircle(QPainter &p, qreal s) {
    p.drawEllipse(QRectF(0.12 * s, 0.12 * s, 0.76 * s, 0.76 * s));
    p.drawLine(QPointF(0.3 * s, 0.5 * s), QPointF(0.7 * s, 0.5 * s));
}

// An arrow round most of a circle.
void drawRefresh(QPainter &p, qreal s) {
    // From 60 degrees the arc runs 300 degrees anticlockwise and ends at three o'clock. The head's
    // tip sits at the start, about (0.66, 0.22) s, so the arrow reads as turning clockwise.
    p.drawArc(QRectF(0.18 * s, 0.18 * s, 0.64 * s, 0.64 * s), 60 * 16, 300 * 16);
    p.drawPolyline(QPolygonF({QPointF(0.52 * s, 0.08 * s), QPointF(0.68 * s, 0.22 * s), QPointF(0.52 * s, 0.36 * s)}));
}

// A cross in a disc, to empty a field.
void drawClear(QPainter &p, qreal s) {
    QPainterPath disc;
    disc.addEllipse(QRectF(0.08 * s, 0.08 * s, 0.84 * s, 0.84 * s));
    p.fillPath(disc, p.pen().color());
    // The white pen is needed for this cross alone; save and restore give the caller its coloured
    // pen back.
    p.save();
    p.setPen(QPen(Qt::white, p.pen().widthF(), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.35 * s, 0.35 * s), QPointF(0.65 * s, 0.65 * s));
    p.drawLine(QPointF(0.65 * s, 0.35 * s), QPointF(0.35 * s, 0.65 * s));
    p.restore();
}

void drawRemove(QPainter &p, qreal s) { p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.8 * s, 0.5 * s)); }

void drawClose(QPainter &p, qreal s) {
    p.drawLine(QPointF(0.2 * s, 0.2 * s), QPointF(0.8 * s, 0.8 * s));
    p.drawLine(QPointF(0.8 * s, 0.2 * s), QPointF(0.2 * s, 0.8 * s));
}

}  // namespace

// The size is in logical units; the pixmap holds more pixels on a dense screen. At size 20 and a
// ratio of 1.5 it is 30 pixels wide, while the drawing still spans 0 to 20.
QPixmap iconPixmap(IconKind kind, int size, const QColor &color) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    // Must come before the painter is made, which takes its scale from the pixmap; otherwise the
    // drawing would fill just a corner on a dense screen.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A tenth of the size, but at least 1.5 so that small icons stay legible: 20 gives 2, while 12
    // would give 1.2 and gets 1.5. The round caps also shape the dots drawn with drawPoint.
    p.setPen(QPen(color, std::max(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = size;
    // There is no default: a kind without a case here gives a fully transparent pixmap.
    switch (kind) {
    case IconKind::Info: drawInfo(p, s); break;
    case IconKind::ImportantLabel: drawImportantLabel(p, s); break;
    case IconKind::Tips: drawTips(p, s); break;
    case IconKind::Back: drawBack(p, s); break;
    case IconKind::Eye: drawEye(p, s, false); break;
    case IconKind::EyeOff: drawEye(p, s, true); break;
    case IconKind::Phone: drawPhone(p, s); break;
    case IconKind::Sms: drawSms(p, s); break;
    case IconKind::Person: drawPerson(p, s); break;
    case IconKind::Login: drawDoorArrow(p, s, false); break;
    case IconKind::Logout: drawDoorArrow(p, s, true); break;
    case IconKind::Thermometer: drawThermometer(p, s); break;
    case IconKind::Table: drawTable(p, s); break;
    case IconKind::Compare: drawCompare(p, s); break;
    case IconKind::LineChart: drawLineChart(p, s); break;
    case IconKind::BarChart: drawBarChart(p, s); break;
    case IconKind::Book: drawBook(p, s); break;
    case IconKind::Article: drawArticle(p, s); break;
    case IconKind::Code: drawCode(p, s); break;
    case IconKind::DataSet: drawDataSet(p, s); break;
    case IconKind::Auto: drawAuto(p, s); break;
    case IconKind::Assessment: drawAssessment(p, s); break;
    case IconKind::Edit: drawEdit(p, s); break;
    case IconKind::Delete: drawDelete(p, s); break;
    case IconKind::Add: drawAdd(p, s); break;
    case IconKind::Calendar: drawCalendar(p, s); break;
    case IconKind::CurrencyExchange: drawCurrencyExchange(p, s); break;
    case IconKind::Label: drawLabel(p, s); break;
    case IconKind::Yen: drawYen(p, s); break;
    case IconKind::DoubleArrow: drawDoubleArrow(p, s); break;
    case IconKind::Search: drawSearch(p, s); break;
    case IconKind::Save: drawSave(p, s); break;
    case IconKind::NewLabel: drawNewLabel(p, s); break;
    case IconKind::RemoveCircle: drawRemoveCircle(p, s); break;
    case IconKind::Refresh: drawRefresh(p, s); break;
    case IconKind::Clear: drawClear(p, s); break;
    case IconKind::Remove: drawRemove(p, s); break;
    case IconKind::Close: drawClose(p, s); break;
    case IconKind::Error: drawError(p, s); break;
    }
    return pixmap;
}

// The icon holds this one pixmap, so ask for the size at which it will be shown; Qt derives the
// disabled look from it.
QIcon icon(IconKind kind, int size, const QColor &color) { return QIcon(iconPixmap(kind, size, color)); }

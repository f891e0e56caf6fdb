/*
 * Turns a list of values into coloured ring sections with labels and paints them. setSlices does
 * the layout relative to the ring's centre, so paintEvent only has to shift it to the middle of
 * the widget. When a duration is set, an animation from 0 to 1 repaints the widget and shownAngles
 * blends each section from its earlier angles to its new ones.
 */
#include "components/ring_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "components/chart_palette.h"

namespace {

constexpr int labelFontSize = 11;
constexpr double labelStep = 2;  // how far a covering label moves outward at a time

// Beyond the palette: red up to 199, green and blue up to 249, opaque.
QColor randomSectionColor() {
    auto *random = QRandomGenerator::global();
    return QColor(random->bounded(200), random->bounded(250), random->bounded(250));
}

// Widget coordinates grow downward, so a growing angle runs clockwise: at radius 100, 0 degrees
// gives (100, 0) and 90 gives (0, 100), straight below.
QPointF onCircle(double radius, double clockwiseDegrees) {
    const double radians = qDegreesToRadians(clockwiseDegrees);
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

// A ring section between two clockwise angles, narrowed at each side by half the gap, measured
// along each edge so that the gap has parallel sides.
QPainterPath sectionPath(const RingChart::Shape &shape, const QPointF &centre, double start, double span) {
    const double outer = shape.holeRadius + shape.thickness;
    const double inner = shape.holeRadius;
    // The same half gap is a wider angle on the smaller radius: with a gap of 5 and radii of 80
    // and 40, the trims are about 1.8 and 3.6 degrees, so spans up to about 7.2 give an empty
    // path.
    const double outerTrim = qRadiansToDegrees(shape.sectionGap / 2 / outer);
    const double innerTrim = qRadiansToDegrees(shape.sectionGap / 2 / inner);
    QPainterPath path;
    if (span <= 2 * innerTrim)
        return path;
    const QRectF outerBox(centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
    const QRectF innerBox(centre - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));
    // QPainterPath measures angles counter-clockwise, so clockwise angles change sign.
    path.arcMoveTo(outerBox, -(start + outerTrim));
    // The outer arc runs clockwise and the inner one back again; arcTo draws the first straight
    // side and closeSubpath the second.
    path.arcTo(outerBox, -(start + outerTrim), -(span - 2 * outerTrim));
    path.arcTo(innerBox, -(start + span - innerTrim), span - 2 * innerTrim);
    path.closeSubpath();
    return path;
}

// The box a label is drawn in, centred on `centre`.
QRectF labelBoxAt(const QFontMetrics &metrics, const QString &label, QPointF centre) {
    QRectF box(QPointF(), QSizeF(metrics.horizontalAdvance(label) + 2, metrics.height()));
    box.moveCenter(centre);
    return box;
}

}  // namespace

RingChart::RingChart(const Shape &shape, QWidget *parent) : QWidget(parent), shape_(shape) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void RingChart::setSlices(const QList<RingSlice> &slices) {
    if (slices == slices_ && !sections_.isEmpty())
        return;
    // A change in the middle of another moves on from where the sections stand now.
    QHash<qsizetype, Angles> standing;
    // shownAngles reads from_ and the animation, so the snapshot goes into its own hash before
    // either changes.
    for (const Section &section : std::as_const(sections_))
        standing.insert(section.position, shownAngles(section));
    from_ = standing;

    slices_ = slices;
    double total = 0;
    for (const RingSlice &slice : slices)
        total += std::max(slice.value, 0.0);
    sections_.clear();
    double start = 0;
    const QList<QColor> &palette = chartPalette();
    const QFontMetrics metrics(labelFont());
    QList<QRectF> placed;
    for (qsizetype k = 0; k < slices.size(); ++k) {
        if (slices[k].value <= 0)
            continue;
        // A positive value makes the total positive, so this never divides by zero. Values 1 and 3
        // give spans of 90 and 270, with middles at 45 and 225.
        const double span = slices[k].value / total * 360.0;
        const double middle = start + span / 2;
        // With the default shape, position 0 gets 40 + 40 * 1.5 = 100 and position 1 gets 40 + 40
        // * 2 = 120.
        const double factor = k < palette.size() && k % 2 == 1 ? shape_.farLabel : shape_.nearLabel;
        double distance = shape_.holeRadius + shape_.thickness * factor;
        QRectF box = labelBoxAt(metrics, slices[k].label, onCircle(distance, middle));
        if (shape_.labelsApart && !slices[k].label.isEmpty()) {
            const auto covers = [&box](const QRectF &other) { return other.intersects(box); };
            while (std::any_of(placed.cbegin(), placed.cend(), covers)) {
                distance += labelStep;
                box.moveCenter(onCircle(distance, middle));
            }
            placed.append(box);
        }
        sections_.append({k, slices[k].label, k < palette.size() ? palette[k] : randomSectionColor(), start, span,
                          onCircle(distance, middle), box});
        start += span;
    }
    if (shape_.animationMs > 0) {
        // start() does nothing while the animation runs, so without the stop a second change would
        // not begin again from 0.
        animation_.stop();
        animation_.setDuration(shape_.animationMs);
        animation_.start();
    }
    update();
}

RingChart::Angles RingChart::shownAngles(const Section &section) const {
    if (animation_.state() != QAbstractAnimation::Running)
        return {section.startDegrees, section.spanDegrees};
    const double t = animation_.currentValue().toDouble();
    // A section that is new grows out of its own start.
    const Angles from = from_.value(section.position, {section.startDegrees, 0.0});
    // Half way from start 90, span 180 to start 120, span 60 this gives start 105, span 120.
    return {from.start + (section.startDegrees - from.start) * t, from.span + (section.spanDegrees - from.span) * t};
}

void RingChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    p.setPen(shape_.edges ? QPen(Qt::black, 0.5) : QPen(Qt::NoPen));
    for (const Section &section : sections_) {
        const Angles angles = shownAngles(section);
        p.setBrush(section.color);
        p.drawPath(sectionPath(shape_, centre, angles.start, angles.span));
    }
    // Labels come after all sections, so no section paints over them, and they stand at their
    // final places even while the sections move.
    p.setFont(labelFont());
    p.setPen(palette().color(QPalette::WindowText));
    for (const Section &section : sections_) {
        if (!section.label.isEmpty())
            p.drawText(section.labelBox.translated(centre), Qt::AlignCenter, section.label);
    }
}

// setSlices and paintEvent both take the font from here, so that labels are measured and drawn at
// the same size.
QFont RingChart::labelFont() const {
    QFont labels = font();
    labels.setPixelSize(labelFontSize);
    return labels;
}

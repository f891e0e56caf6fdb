#include "pages/zhishu_industry_pie.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>
#include <cmath>

#include "components/chart_palette.h"

namespace {

constexpr int labelFontSize = 11;

// From the thirteenth section on: red up to 199, green and blue up to 249, opaque.
QColor randomSectionColor() {
    auto *random = QRandomGenerator::global();
    return QColor(random->bounded(200), random->bounded(250), random->bounded(250));
}

QPointF onCircle(double radius, double clockwiseDegrees) {
    const double radians = qDegreesToRadians(clockwiseDegrees);
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

// A ring section between two clockwise angles, narrowed at each side by half the gap, measured
// along each edge so that the gap has parallel sides.
QPainterPath sectionPath(const QPointF &centre, double start, double span) {
    const double outer = IndustryPie::holeRadius + IndustryPie::thickness;
    const double inner = IndustryPie::holeRadius;
    const double outerTrim = qRadiansToDegrees(IndustryPie::sectionGap / 2 / outer);
    const double innerTrim = qRadiansToDegrees(IndustryPie::sectionGap / 2 / inner);
    QPainterPath path;
    if (span <= 2 * innerTrim)
        return path;
    const QRectF outerBox(centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
    const QRectF innerBox(centre - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));
    // QPainterPath measures angles counter-clockwise, so clockwise angles change sign.
    path.arcMoveTo(outerBox, -(start + outerTrim));
    path.arcTo(outerBox, -(start + outerTrim), -(span - 2 * outerTrim));
    path.arcTo(innerBox, -(start + span - innerTrim), span - 2 * innerTrim);
    path.closeSubpath();
    return path;
}

}  // namespace

IndustryPie::IndustryPie(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("industryPie")); }

void IndustryPie::setIndustries(const QList<Industry> &industries) {
    if (industries == industries_ && !sections_.isEmpty())
        return;
    industries_ = industries;
    double total = 0;
    for (const Industry &industry : industries)
        total += industry.value;
    sections_.clear();
    double start = 0;
    const QList<QColor> &palette = chartPalette();
    for (qsizetype k = 0; k < industries.size(); ++k) {
        const double span = total > 0 ? industries[k].value / total * 360.0 : 0.0;
        const double distance = holeRadius + thickness * ZhishuDetailState::labelDistanceFactor(k);
        sections_.append({ZhishuDetailState::industryLabel(industries[k]),
                          k < palette.size() ? palette[k] : randomSectionColor(), start, span,
                          onCircle(distance, start + span / 2)});
        start += span;
    }
    update();
}

void IndustryPie::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    for (const Section &section : sections_) {
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(section.color);
        p.drawPath(sectionPath(centre, section.startDegrees, section.spanDegrees));
    }
    QFont font = p.font();
    font.setPixelSize(labelFontSize);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font);
    for (const Section &section : sections_) {
        if (section.label.isEmpty())
            continue;
        QRectF box(QPointF(), QSizeF(metrics.horizontalAdvance(section.label) + 2, metrics.height()));
        box.moveCenter(centre + section.labelCentre);
        p.drawText(box, Qt::AlignCenter, section.label);
    }
}

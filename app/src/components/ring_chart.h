#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

// One section of a ring as its owner sees it: its label ("" for none) and its size.
struct RingSlice {
    QString label;
    double value = 0;
    friend bool operator==(const RingSlice &, const RingSlice &) = default;
};

// A ring of sections sized by their values, with gaps between them and labels outside at
// alternating distances so that neighbours do not overlap. Colours come from the chart palette
// by position, random ones beyond it. A section of size 0 is not drawn, but still takes its
// position (and so its colour and label distance).
class RingChart : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        double holeRadius = 40;
        double thickness = 40;  // the ring's width
        double sectionGap = 5;
        // A label's distance from the centre: the hole plus this many times the thickness; odd
        // positions within the palette sit far, all others near.
        double nearLabel = 1.5;
        double farLabel = 2.0;
        bool edges = false;  // a thin black edge round each section
        // A label that would still cover an earlier one (small sections side by side) moves
        // outward along its section's middle until it is clear.
        bool labelsApart = false;
        int animationMs = 0;  // a change moves the sections there over this long, linearly
    };

    struct Section {
        qsizetype position;  // in the slices given
        QString label;
        QColor color;
        double startDegrees;  // clockwise from three o'clock
        double spanDegrees;
        QPointF labelCentre;  // relative to the ring's centre
        QRectF labelBox;      // where the label is drawn, relative to the ring's centre
    };

    explicit RingChart(const Shape &shape, QWidget *parent = nullptr);

    // The same slices again keep their sections, random colours included.
    void setSlices(const QList<RingSlice> &slices);
    [[nodiscard]] const QList<Section> &sections() const { return sections_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;

    struct Angles {
        double start;
        double span;
    };
    // Where a section stands now: part of the way from where it stood while a change animates.
    [[nodiscard]] Angles shownAngles(const Section &section) const;

    Shape shape_;
    QList<RingSlice> slices_;
    QList<Section> sections_;
    // Where each position's section stood when the last change began.
    QHash<qsizetype, Angles> from_;
    QVariantAnimation animation_;
};

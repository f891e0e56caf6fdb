#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

#include "pages/zhishu_detail_state.h"

// The industry mix of an index as a ring: one section per industry, sized by its value, with
// gaps between sections and labels at alternating distances so that neighbours do not overlap.
class IndustryPie : public QWidget {
    Q_OBJECT
public:
    static constexpr double holeRadius = 60;
    static constexpr double thickness = 40;
    static constexpr double sectionGap = 5;

    explicit IndustryPie(QWidget *parent = nullptr);

    // The same industries again keep their sections (and the random colours beyond the palette).
    void setIndustries(const QList<Industry> &industries);

    struct Section {
        QString label;  // "" when the section has none
        QColor color;
        double startDegrees;  // clockwise from three o'clock
        double spanDegrees;
        QPointF labelCentre;  // relative to the ring's centre
    };
    [[nodiscard]] const QList<Section> &sections() const { return sections_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Industry> industries_;
    QList<Section> sections_;
};

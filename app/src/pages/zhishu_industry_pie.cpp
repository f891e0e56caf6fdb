/*
 * Turns the kept industries into ring slices, in the order given. The label comes from
 * industryLabel and the size from the value, so an industry with an empty label still gets its
 * section.
 */
#include "pages/zhishu_industry_pie.h"

IndustryPie::IndustryPie(QWidget *parent)
    : RingChart({.holeRadius = 60, .thickness = 40, .sectionGap = 5, .nearLabel = 1.5, .farLabel = 2.1, .edges = true,
                 .labelsApart = true},
                parent) {
    setObjectName(QStringLiteral("industryPie"));
}

void IndustryPie::setIndustries(const QList<Industry> &industries) {
    QList<RingSlice> slices;
    slices.reserve(industries.size());
    for (const Industry &industry : industries)
        slices.append({ZhishuDetailState::industryLabel(industry), industry.value});
    setSlices(slices);
}

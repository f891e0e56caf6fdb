#pragma once

#include <QList>

#include "components/ring_chart.h"
#include "pages/zhishu_detail_state.h"

// The industry mix of an index as a ring: one section per industry, sized by its value, around a
// hole of 60, each section edged; labels of small neighbouring sections are kept apart.
class IndustryPie : public RingChart {
    Q_OBJECT
public:
    explicit IndustryPie(QWidget *parent = nullptr);

    void setIndustries(const QList<Industry> &industries);
};

#pragma once

#include <QList>
#include <QtCharts/QChartView>

#include "pages/global_index_shouyili_state.h"

class QGraphicsSimpleTextItem;
class QLabel;
class QBarSeries;

// The returns as one blue bar per asset in the given order: percentage labels on the left at
// both ends and at zero, the names turned under the bars, and a tooltip on the touched bar.
class GlobalIndexShouyiliChart : public QChartView {
    Q_OBJECT
public:
    explicit GlobalIndexShouyiliChart(QWidget *parent = nullptr);

    void setItems(const QList<ItemShouyili> &items);
    [[nodiscard]] const QList<ItemShouyili> &items() const { return items_; }

    // "纳斯达克 12.3%".
    static QString tooltipText(const ItemShouyili &item);
    // "25%" for 0.25.
    static QString axisLabel(double rate);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placePlotArea(QSize size);
    void rebuildNames();
    void placeNames();
    void showTooltip(int index);

    QList<ItemShouyili> items_;
    QBarSeries *series_ = nullptr;
    QList<QGraphicsSimpleTextItem *> names_;
    QLabel *tooltip_;
};

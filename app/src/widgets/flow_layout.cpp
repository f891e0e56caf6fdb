/*
 * A wrapping layout in which one loop, arrange(), both measures and places: heightForWidth() runs
 * it without moving anything and setGeometry() runs it again to set the items, so for the same
 * width the height asked for matches the rows laid out.
 */
#include "widgets/flow_layout.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() gives up that ownership, so each one is deleted here.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

int FlowLayout::count() const { return int(items_.size()); }

// value() gives null for an index out of range, which is how Qt's loops over a layout know to
// stop.
QLayoutItem *FlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem *FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : items_) {
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside, hence the + 1. In a width of 100 with spacing 10,
        // items of 40 start at 0 and 50; a third would run from 100 to 140 and wraps. An item at
        // the start of a row stays there even if it is too wide.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + verticalSpacing_;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + horizontalSpacing_;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y started below the top margin, so only the bottom one is still to be added.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

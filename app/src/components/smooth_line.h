#pragma once

#include <QList>
#include <QPointF>

// A smoothed curve through `points` (ascending x), as the polyline that draws it: each gap
// between two points becomes a cubic Bézier whose control points lie `smoothness` × half the
// neighbours' distance along the line through them (held within the gap's own rise, so the curve
// never passes above or below its two points), cut into `piecesPerGap` straight pieces.
// Every given point stays a corner of the result. Drawn as straight pieces, a long series costs a
// fraction of what a curve stroke costs, and looks the same.
QList<QPointF> smoothLine(const QList<QPointF> &points, qreal smoothness, int piecesPerGap);

// Pieces per gap for a line of `count` points: sparse lines are cut finely enough to look curved,
// dense ones (a gap of a few pixels) are drawn as they are.
int smoothLinePieces(qsizetype count);

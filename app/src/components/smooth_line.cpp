#include "components/smooth_line.h"

#include <algorithm>

namespace {

// About this many drawn points per line are enough for a curve that looks smooth on any window.
constexpr qsizetype smoothPointsPerLine = 400;
constexpr int maxPiecesPerGap = 16;

QPointF bezierAt(const QPointF &from, const QPointF &c1, const QPointF &c2, const QPointF &to, qreal t) {
    const qreal u = 1 - t;
    return from * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t);
}

}  // namespace

int smoothLinePieces(qsizetype count) {
    if (count < 2)
        return 1;
    return int(std::clamp<qsizetype>(smoothPointsPerLine / (count - 1), 1, maxPiecesPerGap));
}

QList<QPointF> smoothLine(const QList<QPointF> &points, qreal smoothness, int piecesPerGap) {
    if (points.size() < 3 || piecesPerGap <= 1)
        return points;
    QList<QPointF> line;
    line.reserve((points.size() - 1) * piecesPerGap + 1);
    const qsizetype last = points.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const QPointF &from = points[i];
        const QPointF &to = points[i + 1];
        // The ends have one neighbour: the tangent there runs along their own gap.
        QPointF c1 = from + (to - points[std::max<qsizetype>(i - 1, 0)]) * (smoothness / 2);
        QPointF c2 = to - (points[std::min(i + 2, last)] - from) * (smoothness / 2);
        // Control points within the gap's own rise keep the curve there too: it never swings past
        // a peak or a trough, where the plot's scale would cut it off.
        const qreal low = std::min(from.y(), to.y());
        const qreal high = std::max(from.y(), to.y());
        c1.setY(std::clamp(c1.y(), low, high));
        c2.setY(std::clamp(c2.y(), low, high));
        line.append(from);
        for (int piece = 1; piece < piecesPerGap; ++piece)
            line.append(bezierAt(from, c1, c2, to, qreal(piece) / piecesPerGap));
    }
    line.append(points[last]);
    return line;
}

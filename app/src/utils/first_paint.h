#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

// Returns once `root` or one of its children has been painted and that paint pass is over, or
// after a second when nothing paints (a window minimised at start). Work the first frame does not
// need waits here, so the first frame comes sooner. Gives false, at once, when `root` goes first:
// the caller then returns without touching it (it may be in the middle of its destruction).
QCoro::Task<bool> firstPaintOf(const QWidget *root);

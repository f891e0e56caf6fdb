#include "utils/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

constexpr int longestWaitMs = 1000;

// Starts `done` at the first paint of `root` or a child; the timer fires once that paint pass is
// over. Past construction `root` is only compared, never used, so it may go away meanwhile.
class PaintWatch : public QObject {
public:
    PaintWatch(const QWidget *root, QTimer *done) : root_(root), done_(done) {
        qApp->installEventFilter(this);
        // A root that goes first ends the wait at once, so no waiting frame outlives it for long.
        connect(root, &QObject::destroyed, done, [done] { done->start(0); });
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && isInRoot(static_cast<QWidget *>(watched))) {
            qApp->removeEventFilter(this);
            done_->start(0);
        }
        return false;
    }

private:
    [[nodiscard]] bool isInRoot(const QWidget *widget) const {
        for (; widget; widget = widget->parentWidget())
            if (widget == root_)
                return true;
        return false;
    }

    const QWidget *root_;
    QTimer *done_;
};

}  // namespace

QCoro::Task<> firstPaintOf(const QWidget *root) {
    QTimer done;
    done.setSingleShot(true);
    done.start(longestWaitMs);
    PaintWatch watch(root, &done);
    // QCoro's timer wait: a wait on the QTimer::timeout signal itself binds a reference to its
    // null private-signal argument, which the sanitizer build stops on.
    co_await qCoro(done).waitForTimeout();
}

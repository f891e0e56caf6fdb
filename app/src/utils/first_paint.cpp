#include "utils/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <coroutine>
#include <utility>

namespace {

constexpr int longestWaitMs = 1000;

// Suspends its awaiter until the first paint pass of `root` or a child is over, or the longest
// wait has passed (true), or `root` goes (false). A root that goes resumes the awaiter at once,
// inside its destruction: a wake-up through the event queue would be lost when no event loop
// runs any more, and the waiting frame would then live as long as the process.
class PaintWait : public QObject {
public:
    explicit PaintWait(const QWidget *root) : root_(root) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(true); });
        timer_.start(longestWaitMs);
        qApp->installEventFilter(this);
        // No context object: the connection is cut by hand, and may be cut while it runs.
        rootGone_ = connect(root, &QObject::destroyed, [this] { finish(false); });
    }
    ~PaintWait() override {
        qApp->removeEventFilter(this);
        disconnect(rootGone_);
    }
    PaintWait(const PaintWait &) = delete;
    PaintWait &operator=(const PaintWait &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && isInRoot(static_cast<QWidget *>(watched))) {
            qApp->removeEventFilter(this);
            timer_.start(0);  // once this paint pass is over
        }
        return false;
    }

    // Awaited to wait; gives whether the root is still there.
    auto ended() {
        struct Awaiter {
            PaintWait &wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { wait.waiting_ = waiting; }
            bool await_resume() const noexcept { return wait.rootAlive_; }
        };
        return Awaiter{*this};
    }

private:
    void finish(bool rootAlive) {
        rootAlive_ = rootAlive;
        if (const std::coroutine_handle<> waiting = std::exchange(waiting_, {}))
            waiting.resume();
    }

    // Only compared, never used: the root may be on its way out.
    [[nodiscard]] bool isInRoot(const QWidget *widget) const {
        for (; widget; widget = widget->parentWidget())
            if (widget == root_)
                return true;
        return false;
    }

    const QWidget *root_;
    QTimer timer_;
    QMetaObject::Connection rootGone_;
    std::coroutine_handle<> waiting_;
    bool rootAlive_ = true;
};

}  // namespace

QCoro::Task<bool> firstPaintOf(const QWidget *root) {
    PaintWait wait(root);
    const bool rootAlive = co_await wait.ended();
    co_return rootAlive;
}

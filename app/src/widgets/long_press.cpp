/*
 * Times a left press with a single-shot timer and signals if it runs out. A move too far, a
 * release or hiding the widget stops it first. The filter only watches and passes events on, so
 * the widget still sees its own press.
 */
#include "widgets/long_press.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace {
// A press that wanders further than this is a drag, not a long press.
constexpr int slack = 10;
}  // namespace

LongPress::LongPress(QWidget *target) : QObject(target) {
    timer_.setSingleShot(true);
    timer_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&timer_, &QTimer::timeout, this, &LongPress::longPressed);
    target->installEventFilter(this);
}

bool LongPress::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressAt_ = mouse->position().toPoint();
            timer_.start();
        }
        break;
    }
    case QEvent::MouseMove:
        // Both axes add up: 6 px across and 5 down make 11 and cancel, while 10 in total does not.
        if ((static_cast<QMouseEvent *>(event)->position().toPoint() - pressAt_).manhattanLength() > slack)
            timer_.stop();
        break;
    case QEvent::MouseButtonRelease:
    // A widget hidden during a press must not fire later.
    case QEvent::Hide:
        timer_.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

LongPress *onLongPress(QAbstractButton *button, std::function<void()> action) {
    // The button owns the watcher, so callers need not keep the returned pointer.
    auto *press = new LongPress(button);
    QObject::connect(press, &LongPress::longPressed, button, [button, action = std::move(action)] {
        // No longer down, the button ignores the release.
        button->setDown(false);
        action();
    });
    return press;
}

#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "utils/trace.h"

// Ends the calling operation quietly when its screen went away while it waited.
class ContextGone : public std::runtime_error {
public:
    ContextGone() : std::runtime_error("the screen closed while waiting") {}
};

// Says in the log that a reply came after its screen closed and was dropped, so a stray late
// answer can be told from a lost one.
inline void traceDroppedReply(const char *screen) {
    trace(QStringLiteral("late reply dropped: %1 closed while waiting").arg(QLatin1String(screen)));
}

namespace detail {
[[noreturn]] inline void dropLateReply(const char *screen) {
    traceDroppedReply(screen);
    throw ContextGone();
}
}  // namespace detail

// Awaits `task`, then resumes the caller only while `context` still exists: a reply that arrives
// after its screen closed never touches the freed screen.
template <typename T>
QCoro::Task<T> guarded(QPointer<QObject> context, QCoro::Task<T> task) {
    const char *screen = context ? context->metaObject()->className() : "a screen";
    T value = co_await std::move(task);
    if (!context)
        detail::dropLateReply(screen);
    co_return value;
}

inline QCoro::Task<> guarded(QPointer<QObject> context, QCoro::Task<> task) {
    const char *screen = context ? context->metaObject()->className() : "a screen";
    co_await std::move(task);
    if (!context)
        detail::dropLateReply(screen);
}

#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "utils/request_owner.h"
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

namespace detail {
// Awaits `task` and lets the caller go on only while `context` still exists.
template <typename T>
QCoro::Task<T> awaitWhileAlive(QPointer<QObject> context, const char *screen, QCoro::Task<T> task) {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result = co_await std::move(task);
    } catch (...) {
        if (!context)
            throw ContextGone();  // aborted with its screen: the transport has said so
        throw;
    }
    if (!context)
        dropLateReply(screen);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}
}  // namespace detail

// Starts `start` (a call that gives a task, e.g. a request) on behalf of `context`, awaits it,
// then resumes the caller only while `context` still exists: a reply that arrives after its screen
// closed never touches the freed screen, and a request still out when it closes is aborted. Either
// way the caller ends with ContextGone. `start` runs here, before anything is awaited, and is never
// kept in a coroutine frame (GCC 12 destroyed a by-value callable parameter of a coroutine twice).
template <typename Start, typename T = typename std::invoke_result_t<Start>::value_type>
QCoro::Task<T> guarded(QObject *context, Start &&start) {
    const char *screen = context ? context->metaObject()->className() : "a screen";
    QCoro::Task<T> task = RequestOwner::startFor(RequestOwner(context), std::forward<Start>(start));
    return detail::awaitWhileAlive<T>(QPointer<QObject>(context), screen, std::move(task));
}

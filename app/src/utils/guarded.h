#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// Ends the calling operation quietly when its screen went away while it waited.
class ContextGone : public std::runtime_error {
public:
    ContextGone() : std::runtime_error("the screen closed while waiting") {}
};

// Awaits `task`, then resumes the caller only while `context` still exists: a reply that arrives
// after its screen closed never touches the freed screen.
template <typename T>
QCoro::Task<T> guarded(QPointer<QObject> context, QCoro::Task<T> task) {
    T value = co_await std::move(task);
    if (!context)
        throw ContextGone();
    co_return value;
}

inline QCoro::Task<> guarded(QPointer<QObject> context, QCoro::Task<> task) {
    co_await std::move(task);
    if (!context)
        throw ContextGone();
}

#pragma once

#include <QObject>
#include <QPointer>
#include <utility>

// The screen a request is sent for. A request started inside `startFor` belongs to that screen
// and is aborted when the screen goes, so its operation ends at once instead of waiting out a
// reply nobody will read.
class RequestOwner {
public:
    RequestOwner() = default;
    explicit RequestOwner(QObject *screen) : owned_(screen != nullptr), object_(screen) {}

    // Runs `start` (which sends requests, e.g. a coroutine that starts at once) on `owner`'s
    // behalf. An operation that sends again after a wait takes `current()` first and starts its
    // later requests for that same owner.
    template <typename Start>
    static auto startFor(const RequestOwner &owner, Start &&start) {
        const Scope scope(owner);
        return std::forward<Start>(start)();
    }

    // Whom the requests being sent now are for: nobody outside `startFor`. Read it where the
    // request starts, before anything is awaited.
    static RequestOwner current();

    [[nodiscard]] QObject *object() const { return object_; }
    // Whether the request had an owner that has gone since.
    [[nodiscard]] bool gone() const { return owned_ && !object_; }

private:
    class Scope {
    public:
        explicit Scope(const RequestOwner &owner);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const RequestOwner *previous_;
    };

    bool owned_ = false;
    QPointer<QObject> object_;
};

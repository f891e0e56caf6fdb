/*
 * Keeps entries_ and the QStackedWidget in step: pushEntry adds to both, back and offAllNamed
 * remove from both. Named routes are resolved through openingOf, direct pages are identified by
 * their class name, and both kinds share one list, whose last entry is the visible page.
 */
#include "navigator.h"

#include <QStackedWidget>
#include <QWidget>

#include "routes.h"

Navigator::Navigator(QStackedWidget *stack, QObject *parent) : QObject(parent), stack_(stack) {}

void Navigator::toNamed(const QString &name, const QVariantMap &args, ResultCallback onResult) {
    const RouteOpening opening = openingOf(name);
    // Compares the resolved name, which may differ from the one asked for. On a match no page is
    // built and onResult is dropped uncalled.
    if (opening.name == topName())
        return;
    pushEntry({opening.name, opening.route.name, opening.route.page(args), std::move(onResult)});
}

void Navigator::push(QWidget *page, ResultCallback onResult) {
    const QString kind = pageKind(page);
    if (kind == topName()) {
        // The navigator takes over the page even when it refuses it. Deletion is deferred, so the
        // caller's pointer stays valid until control returns to the event loop.
        page->deleteLater();
        return;
    }
    pushEntry({kind, QString(), page, std::move(onResult)});
}

void Navigator::pushEntry(Entry entry) {
    stack_->addWidget(entry.page);
    stack_->setCurrentWidget(entry.page);
    entries_.append(std::move(entry));
    Q_EMIT stackChanged();
}

void Navigator::back(const QVariant &result) {
    if (entries_.size() < 2)
        return;
    Entry closed = entries_.takeLast();
    stack_->setCurrentWidget(entries_.last().page);
    // The QPointer is null if the page was already destroyed elsewhere; its callback still runs.
    if (closed.page) {
        stack_->removeWidget(closed.page);
        closed.page->deleteLater();
    }
    Q_EMIT stackChanged();
    // Comes last, when the stack is consistent again, so the callback may itself open or close
    // pages.
    if (closed.onResult)
        closed.onResult(result);
}

void Navigator::offAllNamed(const QString &name) {
    // Emptied first, so topName() is blank and depth() is 1 after the push. The old pages leave
    // after the new one is showing, and their result callbacks are not called.
    const QList<Entry> old = std::exchange(entries_, {});
    const RouteOpening opening = openingOf(name);
    pushEntry({opening.name, opening.route.name, opening.route.page({}), {}});
    for (const Entry &entry : old) {
        if (entry.page) {
            stack_->removeWidget(entry.page);
            entry.page->deleteLater();
        }
    }
}

QString Navigator::topName() const { return entries_.isEmpty() ? QString() : entries_.last().name; }

QString Navigator::topRoute() const { return entries_.isEmpty() ? QString() : entries_.last().route; }

QWidget *Navigator::topPage() const { return entries_.isEmpty() ? nullptr : entries_.last().page.data(); }

QString Navigator::pageKind(const QWidget *page) { return QString::fromLatin1(page->metaObject()->className()); }

bool Navigator::hasPageBelow(const QWidget *widget) const {
    // Starts at 1 because the bottom entry has nothing below it. isAncestorOf is false for the
    // widget itself, hence the separate equality test.
    for (qsizetype i = 1; i < entries_.size(); ++i)
        if (entries_[i].page && (entries_[i].page == widget || entries_[i].page->isAncestorOf(widget)))
            return true;
    return false;
}

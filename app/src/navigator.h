#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QStackedWidget;
class QWidget;

// The one navigation stack of the app. Pages are opened by route name (with the lookup rule and
// the login guard of the route table) or directly; `back` hands a result to the page's opener.
class Navigator : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant &result)>;

    explicit Navigator(QStackedWidget *stack, QObject *parent = nullptr);

    // Opens the route `name` with `args`; nothing happens when `name` is already on top.
    void toNamed(const QString &name, const QVariantMap &args = {}, ResultCallback onResult = {});
    // Opens a page that has no route; nothing happens when a page of its kind is already on top.
    void push(QWidget *page, ResultCallback onResult = {});
    // Closes the top page and hands `result` to its opener; with one page left it does nothing.
    void back(const QVariant &result = {});
    // Replaces the whole stack by the route `name`.
    void offAllNamed(const QString &name);

    // The name the top page was opened by: its route name, or its page kind.
    [[nodiscard]] QString topName() const;
    // The route whose page the top entry shows ("" for a page opened directly).
    [[nodiscard]] QString topRoute() const;
    [[nodiscard]] QWidget *topPage() const;
    [[nodiscard]] qsizetype depth() const { return entries_.size(); }
    // Whether `widget` sits on a page that has another page below it.
    [[nodiscard]] bool hasPageBelow(const QWidget *widget) const;

Q_SIGNALS:
    void stackChanged();

private:
    struct Entry {
        QString name;
        QString route;
        QPointer<QWidget> page;
        ResultCallback onResult;
    };
    void pushEntry(Entry entry);
    static QString pageKind(const QWidget *page);

    QStackedWidget *stack_;
    QList<Entry> entries_;
};

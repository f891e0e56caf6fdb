#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QWidget;

// The right-click menu of a widget: on a desktop, what a swipe or a long press offers on a
// touch screen. The menu opens without blocking, so that an action may reload the screen under it.
class ContextMenu : public QObject {
    Q_OBJECT
public:
    // The menu of `target`, made on first use and deleted with it.
    static ContextMenu &of(QWidget *target);

    void add(const QString &text, std::function<void()> run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ContextMenu(QWidget *target);

    struct Entry {
        QString text;
        std::function<void()> run;
    };
    QWidget *target_;
    QList<Entry> entries_;
    QPointer<QMenu> shown_;
};

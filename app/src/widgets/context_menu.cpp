/*
 * A right click on a widget opens a popup with the texts and actions added for it. The helper is a
 * child of the widget and filters its events, so a lookup by type finds it again and both end
 * together.
 */
#include "widgets/context_menu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

ContextMenu &ContextMenu::of(QWidget *target) {
    if (auto *menu = target->findChild<ContextMenu *>(QString(), Qt::FindDirectChildrenOnly))
        return *menu;
    return *new ContextMenu(target);
}

ContextMenu::ContextMenu(QWidget *target) : QObject(target), target_(target) { target->installEventFilter(this); }

void ContextMenu::add(const QString &text, std::function<void()> run) { entries_.append({text, std::move(run)}); }

bool ContextMenu::eventFilter(QObject *watched, QEvent *event) {
    if (watched != target_ || event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    // The pointer reads null once a closed menu has deleted itself, so only a menu that still
    // exists is closed before the new one opens.
    if (shown_)
        shown_->close();
    auto *menu = new QMenu(target_);
    menu->setObjectName(QStringLiteral("contextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Entry &entry : std::as_const(entries_))
        // Queued: the menu closes first, and the action may take the target away.
        connect(menu->addAction(entry.text), &QAction::triggered, target_, entry.run, Qt::QueuedConnection);
    shown_ = menu;
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

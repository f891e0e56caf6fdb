/*
 * Gives tests an empty registry with local stores in a temporary folder, a navigation stack, and
 * helpers that work menus and confirmations. The global Registry is the shared state: TestStores
 * clears it on construction and destruction, so services and navigators have to be registered
 * while a TestStores lives, not before. Menus and dialogs are found by what is visible at that
 * moment.
 */
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <qcoro/qcorotask.h>

#include "navigator.h"
#include "registry.h"
#include "repository/local_stores.h"
#include "repository/userinfo_storage.h"
#include "service/out_netword_http_service.h"
#include "widgets/confirm_dialog.h"

TestStores::TestStores() {
    Registry::clear();
    reopen();
}

TestStores::~TestStores() { Registry::clear(); }

QString TestStores::storeFile() const { return dir_.filePath(QStringLiteral("store.json")); }

// Blocks until the stores are open. The folder stays the same, so what was written to disk before
// is there to be read again.
void TestStores::reopen() { QCoro::waitFor(openLocalStores(dir_.path())); }

void TestStores::logIn(qint64 id) {
    userinfo_storage::setUserInfo(QJsonObject{{QStringLiteral("id"), id},
                                              {QStringLiteral("telephone"), QStringLiteral("13800138000")}});
}

void saveScreenshot(QWidget *widget, const QString &name) {
    const QString folder = qEnvironmentVariable("LANXI_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

TestNavigator::TestNavigator(QWidget *window) {
    auto *stack = new QStackedWidget(window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    navigator_ = new Navigator(stack, stack);
    // The registry does not own this navigator, so the destructor has to take the entry out again.
    Registry::putUnowned(*navigator_);
    navigator_->push(new QWidget);
}

TestNavigator::~TestNavigator() { Registry::remove(*navigator_); }

void registerMarketService(const QString &origin) {
    auto service = std::make_unique<OutNetwordHttpService>();
    service->init();
    service->setOrigins({origin, origin, origin, origin});
    Registry::put(std::move(service));
}

QStringList rightClickMenu(QWidget *target, const QString &choice) {
    // What the window system makes of a right-click.
    const QPoint at = target->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    // sendEvent() returns only after the handler has run, so the menu has to be shown without
    // blocking, as popup() does; with exec() the code below would wait until the menu closed.
    QApplication::sendEvent(target, &click);
    QMenu *menu = nullptr;
    // The menu may come up a moment later, so this polls; on a timeout `menu` stays null.
    [[maybe_unused]] const bool opened =
        QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
    if (!menu)
        return {};
    QStringList entries;
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        if (action->text() == choice)
            chosen = action;
    }
    // The menu goes away first, so that whatever the entry opens does not compete with a popup
    // that is still active.
    menu->close();
    if (chosen)
        chosen->trigger();
    return entries;
}

QStringList confirmTexts(const QWidget *window) {
    QStringList texts;
    for (const ConfirmDialog *dialog : window->findChildren<ConfirmDialog *>())
        if (dialog->isVisible())
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
    return texts;
}

void answerConfirm(const QWidget *window, bool confirm) {
    for (const ConfirmDialog *dialog : window->findChildren<ConfirmDialog *>())
        if (dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? QStringLiteral("confirmOk") : QStringLiteral("confirmCancel")),
                              Qt::LeftButton);
}

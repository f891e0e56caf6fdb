/*
 * Builds the window around one QStackedWidget, hands that to the Navigator and opens the initial
 * route. An application-wide event filter turns back keys and the mouse's back button into goBack,
 * which tries an open drawer, then the page's own arrow, then the navigator.
 */
#include "my_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "navigator.h"
#include "registry.h"
#include "utils/app_title.h"
#include "widgets/confirm_dialog.h"
#include "widgets/side_drawer.h"

namespace {

bool isBackKey(const QKeyEvent &key) {
    return (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_Left && key.modifiers() == Qt::AltModifier);
}

bool isBackEvent(const QEvent &event) {
    if (event.type() == QEvent::KeyPress)
        return isBackKey(static_cast<const QKeyEvent &>(event));
    return event.type() == QEvent::MouseButtonPress && static_cast<const QMouseEvent &>(event).button() == Qt::BackButton;
}

// Searches all descendants, not just direct children; an empty name matches any object name.
// Hidden matches are skipped.
template <typename T>
T *visibleChild(const QWidget *parent, const QString &name = {}) {
    for (T *child : parent->findChildren<T *>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

}  // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent), stack_(new QStackedWidget(this)) {
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    navigator_ = new Navigator(stack_, this);
    // Registered before the first route opens, so code run while that page is built can already
    // look the navigator up.
    Registry::putUnowned(*navigator_);
    navigator_->toNamed(initialRoute());
    qApp->installEventFilter(this);
}

// The navigator is a QObject child, deleted later by the base class destructor, so it still exists
// when it leaves the registry here.
MyApp::~MyApp() { Registry::remove(*navigator_); }

QString MyApp::title() { return appTitle(); }

void MyApp::goBack() {
    QWidget *page = navigator_->topPage();
    if (!page)
        return;
    if (auto *drawer = visibleChild<SideDrawer>(page))
        drawer->close();
    else if (auto *arrow = visibleChild<QToolButton>(page, QStringLiteral("appBarBack")))
        arrow->click();
    else
        navigator_->back();
}

bool MyApp::eventFilter(QObject *watched, QEvent *event) {
    // Taken where it first arrives, so a key a field ignores does not come back on its way up.
    if (!isBackEvent(*event) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    // The isWidgetType() check above is what makes this cast valid.
    auto *widget = static_cast<QWidget *>(watched);
    // Dialogs are windows of their own, and a confirmation over this one keeps its keys.
    if (widget->window() != window() || visibleChild<ConfirmDialog>(window()))
        return QWidget::eventFilter(watched, event);
    goBack();
    // Consumes the event, so the focused widget never sees the key or button.
    return true;
}

#include "utils/windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "utils/app_title.h"

namespace WindowUtil {
namespace {

// Centres the window with its frame, which the platform window created by readyToShow knows.
void centre(QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace

void init(QWidget *window) {
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window)
            readyToShow(window);
    });
}

void readyToShow(QWidget *window) {
    window->setWindowFlags(Qt::Window);  // the system's normal title bar
    window->winId();  // creates the platform window, so the frame is known for centring
    window->setWindowState(Qt::WindowNoState);  // leaves full-screen, un-maximises, restores
    window->resize(800, 800);
    window->setMinimumSize(400, 400);
    window->setWindowTitle(appTitle());
    centre(window);  // before the first show, so the window appears where it stays
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

}  // namespace WindowUtil

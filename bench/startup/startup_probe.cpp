// Starts the client as main() does, waits until its first screen is shown and painted, prints
// how long that took and the peak resident memory, and exits.
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "navigator.h"
#include "registry.h"
#include "startup.h"
#include "startup_report.h"
#include "utils/app_style.h"
#include "utils/error_handler.h"

int main(int argc, char *argv[]) {
    QElapsedTimer clock;
    clock.start();
    silenceDebugPrinting();
    LanxiApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanxi-startup-probe"));
    applyAppStyle(app);
    QTemporaryDir data;
    auto startUp = startApplication(data.path());
    reportWhenShown(clock, [] {
        const Navigator *navigator = Registry::tryFind<Navigator>();
        return navigator && navigator->topPage() && navigator->topPage()->isVisible() ? navigator->topPage()
                                                                                       : nullptr;
    });
    return QApplication::exec();
}

#include <QIcon>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

#include "lanxi_version.h"
#include "startup.h"
#include "utils/app_style.h"
#include "utils/error_handler.h"

int main(int argc, char *argv[]) {
    // Answered before any window system is touched, so it works on a machine without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("lanxi " LANXI_VERSION);
        return 0;
    }
    silenceDebugPrinting();
    // Every event is delivered under the app-wide handler of uncaught errors; start-up and every
    // later operation run as tasks whose errors end in that task and are dropped there.
    LanxiApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanxi"));
    QApplication::setApplicationVersion(QStringLiteral(LANXI_VERSION));
    // The installed desktop entry and icon (lanxi.desktop, the "lanxi" icon of the theme).
    QGuiApplication::setDesktopFileName(QStringLiteral("lanxi"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lanxi")));
    applyAppStyle(app);
    auto startUp = startApplication(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return QApplication::exec();
}

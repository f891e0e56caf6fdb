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
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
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
    // Nothing is sent before the first paint. What goes out after it (until the exit) goes to a
    // closed loopback port, so the runs never leave the machine.
    const QString closedPort = QStringLiteral("http://127.0.0.1:9");
    Registry::find<HttpService>().init(closedPort + QStringLiteral("/api"));
    Registry::find<OutNetwordHttpService>().setOrigins({closedPort, closedPort, closedPort, closedPort});
    reportWhenShown(clock, [] {
        const Navigator *navigator = Registry::tryFind<Navigator>();
        return navigator && navigator->topPage() && navigator->topPage()->isVisible() ? navigator->topPage()
                                                                                       : nullptr;
    });
    return QApplication::exec();
}

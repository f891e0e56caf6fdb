#include <QStandardPaths>

#include "startup.h"
#include "utils/app_style.h"
#include "utils/error_handler.h"

int main(int argc, char *argv[]) {
    silenceDebugPrinting();
    // Every event is delivered under the app-wide handler of uncaught errors; start-up and every
    // later operation run as tasks whose errors end in that task and are dropped there.
    LanxiApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanxi"));
    applyAppStyle(app);
    auto startUp = startApplication(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return QApplication::exec();
}

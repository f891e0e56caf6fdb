/*
 * Keeps exceptions thrown by event handlers out of Qt's event loop, and debug messages out of its
 * log.
 */
#include "utils/error_handler.h"

#include <QtGlobal>

void handleUncaughtError(std::exception_ptr) {}

void silenceDebugPrinting() {
    // Static, so that the captureless lambda can reach it and a second call does not make the
    // lambda its own fallback.
    static const QtMessageHandler fallback = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type != QtDebugMsg && fallback)
            fallback(type, context, message);
    });
}

LanxiApplication::LanxiApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool LanxiApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleUncaughtError(std::current_exception());
        return false;
    }
}

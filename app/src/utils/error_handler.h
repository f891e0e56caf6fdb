#pragma once

#include <QApplication>
#include <exception>

// The app-wide handler of uncaught errors: it drops them. The operation in which an error arose
// has ended there; the program keeps running and shows nothing.
void handleUncaughtError(std::exception_ptr error);

// Debug printing goes nowhere; warnings and the app's own trace lines still reach the console.
void silenceDebugPrinting();

// Delivers every event under the app-wide handler, so an error thrown while a view handles an
// event (building, laying out, painting, input) ends that event instead of the program.
class LanxiApplication : public QApplication {
public:
    LanxiApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

#pragma once

#include <QObject>
#include <QPointer>

// Held by a write (a save, an add, a delete) while its request is out, with its screen's `saving`
// flag set; the screen ignores presses of the write's button while the flag is set, so a second
// press never sends a second write. A refused write clears the flag for the next press, and so
// does one that succeeds on a screen that stays; one that closes its screen calls `succeeded()`,
// leaving the flag set while the screen goes.
class SaveInFlight {
public:
    SaveInFlight(QObject *screen, bool &saving) : screen_(screen), saving_(saving) { saving_ = true; }
    ~SaveInFlight() {
        if (screen_ && !succeeded_)
            saving_ = false;
    }
    SaveInFlight(const SaveInFlight &) = delete;
    SaveInFlight &operator=(const SaveInFlight &) = delete;

    void succeeded() { succeeded_ = true; }

private:
    QPointer<QObject> screen_;  // the flag goes with the screen when it closes while the write is out
    bool &saving_;
    bool succeeded_ = false;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QWidget;

// The edit pages' title bar: 40 high, the title centred, and the "保存" action at its end.
struct EditBar {
    QWidget *bar;
    QPushButton *save;
};

EditBar createEditBar(const QString &title);

// Held by an edit page's save while its request is out, with the page's `saving` flag set: a save
// that succeeds closes its page, so a second tap on "保存" meanwhile would close the page below as
// well, and the page ignores taps while the flag is set. A refused save clears it for the next tap;
// one that succeeds leaves it set, its page closing.
class SaveInFlight {
public:
    SaveInFlight(QObject *page, bool &saving) : page_(page), saving_(saving) { saving_ = true; }
    ~SaveInFlight() {
        if (page_ && !succeeded_)
            saving_ = false;
    }
    SaveInFlight(const SaveInFlight &) = delete;
    SaveInFlight &operator=(const SaveInFlight &) = delete;

    void succeeded() { succeeded_ = true; }

private:
    QPointer<QObject> page_;  // the flag goes with the page when it closes while the save is out
    bool &saving_;
    bool succeeded_ = false;
};

#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

// Whether this login must prove its owner before the password or the number changes, and the
// proof: a "verifyOwner" code sent to the current number. A login younger than ten minutes needs
// none. The code is typed into the app-wide SmsCodeController, which starts over once the server
// took it, so that a page may use it again for its own fields.
class OwnerProofState : public QObject {
    Q_OBJECT
public:
    static constexpr const char *event = "verifyOwner";

    using QObject::QObject;

    [[nodiscard]] bool needed() const { return needed_; }

    // Asks the server, and says changed() with the answer. When proof is needed, the SMS code input
    // is set to the current number with no code requested. A failed ask leaves the fields shown,
    // whose save the server then refuses.
    QCoro::Task<> load();
    // Sends the typed code; inert while one is out.
    QCoro::Task<> verify();

Q_SIGNALS:
    void changed();

private:
    bool needed_ = false;
    bool verifying_ = false;  // a code is out (SaveInFlight)
};

#pragma once

#include <QWidget>

class OwnerProofState;
class QPushButton;
class SmsCode;

// The step before a password or number change on a login that must prove its owner: the SMS code
// input with the current number, read-only, for the event "verifyOwner", and "验证". It takes the
// place of the page's `fields` and its `save` while the state says proof is needed.
class OwnerProofView : public QWidget {
    Q_OBJECT
public:
    OwnerProofView(OwnerProofState &state, QWidget *fields, QPushButton *save, QWidget *parent = nullptr);

    [[nodiscard]] SmsCode &smsCode() const { return *smsCode_; }

private:
    SmsCode *smsCode_;
    QPushButton *verify_;
};

#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class OwnerProofState;
class QPushButton;
class SmsCode;

// "修改手机号": the SMS code input for the new number; "保存" can be pressed once a code was
// requested and typed, and sends the number with the code. A login that must prove its owner first
// shows the OwnerProofView in its place, on the same SmsCodeController, which starts over after it.
class EditMobilePage : public QWidget {
    Q_OBJECT
public:
    explicit EditMobilePage(QWidget *parent = nullptr);

    QCoro::Task<> doSave();
    [[nodiscard]] SmsCode &smsCode() const { return *smsCode_; }
    [[nodiscard]] OwnerProofState &ownerProof() const { return *proof_; }

private:
    void updateSave();

    OwnerProofState *proof_;
    QPushButton *save_;
    SmsCode *smsCode_;
    bool saving_ = false;  // a save is out (SaveInFlight)
};

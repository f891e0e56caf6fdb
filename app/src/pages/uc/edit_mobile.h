#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;
class SmsCode;

// "修改手机号": the SMS code input for the new number; "保存" can be pressed once a code was
// requested and typed, and sends the number with the code.
class EditMobilePage : public QWidget {
    Q_OBJECT
public:
    explicit EditMobilePage(QWidget *parent = nullptr);

    QCoro::Task<> doSave();
    [[nodiscard]] SmsCode &smsCode() const { return *smsCode_; }

private:
    void updateSave();

    QPushButton *save_;
    SmsCode *smsCode_;
    bool saving_ = false;  // a save is out (SaveInFlight)
};

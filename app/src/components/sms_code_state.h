#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

// "请输入手机号" for a blank number, "请输入正确的手机号码" for one that is not a mainland mobile
// number, "" when it is fine.
QString validatePhone(const QString &text);
// "请输入短信验证码" for a blank code, "请输入6位长度的手机验证码" for any length but 6.
QString validateSmsCode(const QString &text);

// The SMS code input's countdown: 90 one-second ticks after a code was sent.
class SmsCodeState : public QObject {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 90;

    // `event`: what the code is for, "loginOrReg", "changeMobile" or "verifyOwner".
    explicit SmsCodeState(QString event, QObject *parent = nullptr);

    [[nodiscard]] int countdown() const { return countdown_; }
    QCoro::Task<> processGetCode();

    // Tests run the countdown faster.
    void setTickInterval(int ms) { timer_.setInterval(ms); }

Q_SIGNALS:
    void changed();

private:
    void startCountdown();
    void tick();

    QString event_;
    int countdown_ = 0;
    QTimer timer_;
};

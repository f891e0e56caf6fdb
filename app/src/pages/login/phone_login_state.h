#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The login screen's fields and its login operation. In SMS mode the number and the code live in
// the app-wide SmsCodeController instead.
class PhoneLoginState : public QObject {
    Q_OBJECT
public:
    enum class LoginType { SmsCode, Password };

    using QObject::QObject;

    LoginType loginType = LoginType::SmsCode;
    bool agreed = false;
    bool masked = true;
    QString mobile;
    QString password;

    // Messages of the password mode's fields after the last check ("" when fine).
    QString mobileError;
    QString passwordError;

    // The password mode's fields as typed; a field's message goes once its text passes the check.
    void setMobile(const QString &text);
    void setPassword(const QString &text);
    void switchLoginType();
    void setAgreed(bool value);
    void flipMasking();

    // `smsFieldsValid`: the SMS code input's own check, run by the page in SMS mode.
    QCoro::Task<> doLogin(bool smsFieldsValid);

Q_SIGNALS:
    void changed();
    // The tokens are stored; the page offers them to the password manager and closes.
    void loggedIn();

private:
    bool checkPasswordFields();

    bool loggingIn_ = false;  // a second press while the backend answers does nothing
};

// "请输入账号密码" for a blank password, "" otherwise.
QString validatePassword(const QString &text);

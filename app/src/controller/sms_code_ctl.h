#pragma once

#include <QObject>
#include <QString>

// What the SMS code input shares with the screen that hosts it: the number, the code, and whether
// a code has been requested. It lives as long as the app, so they carry over between screens.
class SmsCodeController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QString &mobile() const { return mobile_; }
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] bool codeRequested() const { return codeRequested_; }

    void updateMobile(const QString &text);
    void updateCode(const QString &text);
    void setCodeRequested(bool requested);
    // Starts over for another code: this number, no code typed, none requested.
    void reset(const QString &mobile);

    // "请先获取验证码" until a code was requested, then "请输入验证码" until one was typed, then "".
    [[nodiscard]] QString missingCode() const;

Q_SIGNALS:
    void changed();

private:
    QString mobile_;
    QString code_;
    bool codeRequested_ = false;
};

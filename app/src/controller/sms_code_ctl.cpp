/*
 * Stores the number, the code and the requested flag, and emits changed when a setter alters its
 * value, so writing back the same text cannot start a signal loop.
 */
#include "controller/sms_code_ctl.h"

void SmsCodeController::updateMobile(const QString &text) {
    if (text == mobile_)
        return;
    mobile_ = text;
    Q_EMIT changed();
}

void SmsCodeController::updateCode(const QString &text) {
    if (text == code_)
        return;
    code_ = text;
    Q_EMIT changed();
}

void SmsCodeController::setCodeRequested(bool requested) {
    if (requested == codeRequested_)
        return;
    codeRequested_ = requested;
    Q_EMIT changed();
}

// May emit changed up to three times; listeners can see the new number beside the old code.
void SmsCodeController::reset(const QString &mobile) {
    updateMobile(mobile);
    updateCode(QString());
    setCodeRequested(false);
}

QString SmsCodeController::missingCode() const {
    if (!codeRequested_)
        return QStringLiteral("请先获取验证码");
    if (code_.isEmpty())
        return QStringLiteral("请输入验证码");
    return {};
}

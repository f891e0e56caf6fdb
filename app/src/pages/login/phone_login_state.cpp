/*
 * Holds what the login screen shows and carries out the login. The setters store a value and emit
 * changed where the view has to follow. doLogin checks the fields, then the agreement, posts the
 * request, stores the tokens and emits loggedIn. Password mode takes its number from this object,
 * SMS mode takes number and code from the shared SmsCodeController.
 */
#include "pages/login/phone_login_state.h"

#include <QPointer>

#include "components/sms_code_state.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/ordered_json.h"
#include "utils/platform.h"
#include "utils/show_toast.h"

namespace {

struct LoginRequest {
    QString path;
    QString body;  // JSON, members in order: mobile, method/code or password, platform
};

LoginRequest loginRequest(const PhoneLoginState &state) {
    const auto member = [](const char *key, const QString &value) {
        return std::pair<QString, QString>(QString::fromLatin1(key), value);
    };
    if (state.loginType == PhoneLoginState::LoginType::Password)
        return {QStringLiteral("/auth/login"),
                orderedJsonObject({member("mobile", state.mobile), member("method", QStringLiteral("0")),
                                   member("password", state.password), member("platform", getRunInPlatName())})};
    const auto &sms = Registry::find<SmsCodeController>();
    return {QStringLiteral("/auth/web/login"),
            orderedJsonObject({member("mobile", sms.mobile()), member("code", sms.code()),
                               member("method", QStringLiteral("1")), member("platform", getRunInPlatName())})};
}

void remindOfTheAgreement() { showToastForAllPlatform(QStringLiteral("请阅读并同意用户协议与隐私政策"), 1); }

}  // namespace

// Trimming serves the test alone: a password of blanks is refused, but blanks around other
// characters are sent as typed.
QString validatePassword(const QString &text) {
    return text.trimmed().isEmpty() ? QStringLiteral("请输入账号密码") : QString();
}

void PhoneLoginState::switchLoginType() {
    loginType = loginType == LoginType::SmsCode ? LoginType::Password : LoginType::SmsCode;
    Q_EMIT changed();
}

void PhoneLoginState::setMobile(const QString &text) {
    mobile = text;
    // Typing can remove an error but not raise one, so a half-typed number is not marked before
    // the next submit.
    if (!mobileError.isEmpty() && validatePhone(text).isEmpty()) {
        mobileError.clear();
        Q_EMIT changed();
    }
}

void PhoneLoginState::setPassword(const QString &text) {
    password = text;
    if (!passwordError.isEmpty() && validatePassword(text).isEmpty()) {
        passwordError.clear();
        Q_EMIT changed();
    }
}

void PhoneLoginState::setAgreed(bool value) {
    agreed = value;
    Q_EMIT changed();
}

void PhoneLoginState::flipMasking() {
    masked = !masked;
    Q_EMIT changed();
}

bool PhoneLoginState::checkPasswordFields() {
    // Both fields are checked before the result is formed, so two faulty fields show their errors
    // together.
    mobileError = validatePhone(mobile);
    passwordError = validatePassword(password);
    Q_EMIT changed();
    return mobileError.isEmpty() && passwordError.isEmpty();
}

QCoro::Task<> PhoneLoginState::doLogin(bool smsFieldsValid) {
    if (loggingIn_)
        co_return;
    const bool fieldsValid = loginType == LoginType::Password ? checkPasswordFields() : smsFieldsValid;
    if (!fieldsValid)
        co_return;
    if (!agreed) {
        remindOfTheAgreement();
        co_return;
    }
    // Built before the await, so edits made while the request runs do not change what is sent.
    const LoginRequest request = loginRequest(*this);
    const QPointer<PhoneLoginState> self(this);
    loggingIn_ = true;
    QJsonValue tokens;
    try {
        tokens = co_await Registry::find<HttpService>().post(request.path, QJsonValue(request.body));
    } catch (...) {
        // Lets the user try again. The flag is a member, so it may be touched only while the
        // object still exists.
        if (self)
            loggingIn_ = false;
        throw;
    }
    // The backend has spent the code: the login is kept even when this screen closed meanwhile.
    token_storage::setTokenInfo(tokens);
    Registry::find<UserInfoController>().refreshUserInfo();
    // From here on members are used, which a destroyed state no longer has. The steps above needed
    // none.
    if (!self)
        throw ContextGone();
    loggingIn_ = false;
    Q_EMIT loggedIn();
}

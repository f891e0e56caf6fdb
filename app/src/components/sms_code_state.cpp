/*
 * Validates a phone number and an SMS code, requests a code from the backend and times the wait
 * before the next one. processGetCode takes the number from the app-wide SmsCodeController, posts
 * it with event_ and then starts the countdown. From there the timer drives tick, and changed
 * announces each new value of countdown().
 */
#include "components/sms_code_state.h"

#include "controller/sms_code_ctl.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"
#include "utils/string_extensions.h"

namespace {

QVariantMap sendQuery(const QString &mobile, const QString &event) {
    return {{QStringLiteral("telephone"), mobile}, {QStringLiteral("event"), event}};
}

QString sendPath() { return QStringLiteral("/system/sms/send"); }

}  // namespace

QString validatePhone(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入手机号");
    if (StringUtils::isChinaPhoneNumber(text))
        return {};
    return QStringLiteral("请输入正确的手机号码");
}

QString validateSmsCode(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入短信验证码");
    if (text.size() != 6)
        return QStringLiteral("请输入6位长度的手机验证码");
    return {};
}

SmsCodeState::SmsCodeState(QString event, QObject *parent) : QObject(parent), event_(std::move(event)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SmsCodeState::tick);
}

QCoro::Task<> SmsCodeState::processGetCode() {
    auto &controller = Registry::find<SmsCodeController>();
    const QString message = validatePhone(controller.mobile());
    if (!message.isEmpty()) {
        showErrorToast(message, 2);
        co_return;
    }
    controller.setCodeRequested(true);
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(sendPath(), QJsonValue::Undefined,
                                                  sendQuery(controller.mobile(), event_));
    });
    // Reached when the await returns normally; an exception out of it leaves countdown_ as it was.
    startCountdown();
}

void SmsCodeState::startCountdown() {
    // A request that finishes during a running countdown must not set it back: at 40 it goes on
    // from 40.
    if (countdown_ > 0)
        return;
    countdown_ = countdownSeconds;
    timer_.start();
    Q_EMIT changed();
}

void SmsCodeState::tick() {
    // From 90, the first tick leaves 89 and the 90th leaves 0, which stops the timer.
    if (--countdown_ <= 0) {
        countdown_ = 0;
        timer_.stop();
    }
    Q_EMIT changed();
}

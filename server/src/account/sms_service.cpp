#include "account/sms_service.h"

#include "crypto/secrets.h"
#include "account/sms_sender.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"

#include <iostream>

namespace {

// Bound to number and event so that a code for one purpose never serves another.
std::string codeHash(const std::string& telephone, const std::string& event, const std::string& code) {
    return sha256Hex(telephone + "|" + event + "|" + code);
}

} // namespace

bool SmsService::isKnownEvent(const std::string& event) {
    return event == "loginOrReg" || event == "changeMobile";
}

void SmsService::send(const std::string& telephone, const std::string& event) {
    if (!isMainlandMobile(telephone)) {
        throw Refusal(400, "请输入正确的手机号码");
    }
    if (!isKnownEvent(event)) {
        throw Refusal(400, "字段 event 应为 loginOrReg 或 changeMobile");
    }
    const std::string code = randomDigits(6);
    const std::int64_t now = clock_.now();
    std::int64_t id = 0;
    switch (store_.issue({telephone, event, codeHash(telephone, event, code), now, now + lifetime}, limits, id)) {
    case SmsCodeStore::Issued::tooSoon:
        throw Refusal(429, "验证码发送过于频繁，请60秒后再试");
    case SmsCodeStore::Issued::windowFull:
        throw Refusal(429, "该手机号今日获取验证码次数已达上限，请明天再试");
    case SmsCodeStore::Issued::ok:
        break;
    }
    try {
        sender_.send(telephone, code, event);
    } catch (const std::exception& error) {
        store_.discard(id);
        std::cerr << "SMS delivery failed: " << error.what() << '\n';
        throw Refusal(503, "短信发送失败，请稍后再试");
    }
}

void SmsService::verify(const std::string& telephone, const std::string& event, const std::string& code) {
    const auto stored = store_.latest(telephone, event);
    if (!stored || stored->used) {
        throw Refusal(400, "验证码无效，请重新获取");
    }
    if (stored->expiresAt <= clock_.now()) {
        throw Refusal(400, "验证码已过期，请重新获取");
    }
    if (!store_.claimTry(stored->id, maxTries)) {
        throw Refusal(400, "验证码错误次数过多，请重新获取");
    }
    if (!equalInConstantTime(stored->codeHash, codeHash(telephone, event, code))) {
        throw Refusal(400, stored->failedTries + 1 >= maxTries ? "验证码错误次数过多，请重新获取" : "验证码错误");
    }
    if (!store_.consume(stored->id)) {
        throw Refusal(400, "验证码无效，请重新获取");
    }
}

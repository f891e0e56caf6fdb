#include "account/sms_service.h"

#include "account/security_log.h"
#include "account/sms_sender.h"
#include "crypto/secrets.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"

#include <ctime>
#include <iostream>

namespace {

// "yyyy-MM-dd" in the server's time zone: the day the cap counts.
std::string localDay(std::int64_t secondsSince1970) {
    const std::time_t time = secondsSince1970;
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

} // namespace

// Bound to number and event so that a code for one purpose never serves another, and keyed so
// that a copy of the table alone does not give the codes away to a search of the million values.
std::string SmsService::codeHash(const std::string& telephone, const std::string& event,
                                 const std::string& code) const {
    return hmacSha256Hex(codeKey_, telephone + "|" + event + "|" + code);
}

bool SmsService::isKnownEvent(const std::string& event) {
    return event == "loginOrReg" || event == "changeMobile" || event == ownerEvent;
}

void SmsService::send(const std::string& telephone, const std::string& event, const std::string& clientAddress) {
    if (!isMainlandMobile(telephone)) {
        throw Refusal(400, "请输入正确的手机号码");
    }
    if (!isKnownEvent(event)) {
        throw Refusal(400, "字段 event 应为 loginOrReg、changeMobile 或 verifyOwner");
    }
    const std::string code = randomDigits(6);
    const std::int64_t now = clock_.now();
    std::int64_t id = 0;
    switch (store_.issue({telephone, event, codeHash(telephone, event, code), now, now + lifetime}, limits, id)) {
    case SmsCodeStore::Issued::tooSoon:
        logSecurityEvent("limit-number-sms-minute", std::nullopt, clientAddress);
        throw Refusal(429, "验证码发送过于频繁，请60秒后再试");
    case SmsCodeStore::Issued::windowFull:
        logSecurityEvent("limit-number-sms-day", std::nullopt, clientAddress);
        throw Refusal(429, "该手机号今日获取验证码次数已达上限，请明天再试");
    case SmsCodeStore::Issued::ok:
        break;
    }
    countTowardsDailyCap(id);
    try {
        sender_.send(telephone, code, event);
    } catch (const std::exception& error) {
        store_.discard(id);
        std::cerr << "SMS delivery failed: " << error.what() << '\n';
        throw Refusal(503, "短信发送失败，请稍后再试");
    }
}

// Counted once the number's own limits let the code through, so that refused requests do not use
// up the day's sends.
void SmsService::countTowardsDailyCap(std::int64_t codeId) {
    const std::int64_t count = dailySends_.bumpDaily("sms-send", localDay(clock_.now()));
    if (count <= dailyCap_) {
        return;
    }
    store_.discard(codeId);
    // Only the first send past the cap says so, which makes one line a day.
    if (count == dailyCap_ + 1) {
        std::cerr << "warning: the daily cap of " + std::to_string(dailyCap_) +
                         " code sends (--sms-daily-cap) is reached; further sends are refused until tomorrow\n";
    }
    throw Refusal(429, "今日验证码发送量已达上限，请明天再试");
}

void SmsService::verify(const std::string& telephone, const std::string& event, const std::string& code,
                        const std::string& clientAddress) {
    const auto stored = store_.latest(telephone, event);
    if (!stored || stored->used) {
        throw Refusal(400, "验证码无效，请重新获取");
    }
    if (stored->expiresAt <= clock_.now()) {
        throw Refusal(400, "验证码已过期，请重新获取");
    }
    const auto usedUp = [&clientAddress] {
        logSecurityEvent("code-lockout", std::nullopt, clientAddress);
        return Refusal(400, "验证码错误次数过多，请重新获取");
    };
    const std::optional<int> tries = store_.claimTry(stored->id, maxTries);
    if (!tries) {
        throw usedUp();
    }
    if (!equalInConstantTime(stored->codeHash, codeHash(telephone, event, code))) {
        throw *tries >= maxTries ? usedUp() : Refusal(400, "验证码错误");
    }
    if (!store_.consume(stored->id)) {
        throw Refusal(400, "验证码无效，请重新获取");
    }
}

/*
 * Turns each kind of attempt into a scope and its time windows, then asks the shared store whether
 * one more fits; a no is logged and thrown as a refusal.
 */
#include "account/address_limiter.h"

#include "account/security_log.h"
#include "domain/address_key.h"
#include "domain/refusal.h"

namespace {

constexpr std::int64_t minute = 60;
constexpr std::int64_t hour = 3600;
constexpr const char* tooManyLogins = "登录尝试过于频繁，请稍后再试";

} // namespace

void AddressLimiter::admitCodeSend(const std::string& address) {
    // Both windows apply, so a client within the minute limit can still be stopped by the hourly
    // one.
    admit("sms-send", address, {{minute, limits_.smsSendsPerMinute}, {hour, limits_.smsSendsPerHour}},
          "获取验证码过于频繁，请稍后再试");
}

void AddressLimiter::admitPasswordLogin(const std::string& address) {
    admit("password-login", address, {{hour, limits_.passwordLoginsPerHour}}, tooManyLogins);
}

void AddressLimiter::admitCodeLogin(const std::string& address) {
    admit("code-login", address, {{hour, limits_.codeLoginsPerHour}}, tooManyLogins);
}

void AddressLimiter::admit(const std::string& scope, const std::string& address,
                           const std::vector<RateWindow>& windows, const char* message) {
    if (!store_.admit(scope, addressKey(address), clock_.now(), windows)) {
        // The scope completes the event name, as in limit-address-sms-send.
        logSecurityEvent("limit-address-" + scope, std::nullopt, address);
        throw Refusal(429, message);
    }
}

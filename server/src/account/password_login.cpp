#include "account/password_login.h"

#include "crypto/secrets.h"
#include "domain/refusal.h"

namespace {

// Checked against for unknown numbers, so that they take as long as a wrong password.
const std::string& decoyHash() {
    static const std::string hash = hashPassword(randomToken());
    return hash;
}

} // namespace

User PasswordLogin::authenticate(const std::string& telephone, const std::string& password) {
    const std::int64_t now = clock_.now();
    if (failures_.countSince(telephone, now - failureWindow) >= maxFailures) {
        throw Refusal(429, "密码错误次数过多，请15分钟后再试，或使用短信验证码登录");
    }
    const auto user = users_.byTelephone(telephone);
    if (user && !user->passwordHash) {
        throw Refusal(400, "该账号尚未设置密码，请使用短信验证码登录");
    }
    const bool matches = passwordMatches(user ? *user->passwordHash : decoyHash(), password);
    if (!user || !matches) {
        failures_.add(telephone, now);
        throw Refusal(400, "手机号或密码错误");
    }
    if (!user->isActive) {
        throw Refusal(403, "该账号已停用");
    }
    return *user;
}

#include "account/password_login.h"

#include "account/password_hasher.h"
#include "account/security_log.h"
#include "crypto/secrets.h"
#include "domain/refusal.h"

PasswordLogin::PasswordLogin(UserStore& users, PasswordFailureStore& failures, PasswordHasher& hasher,
                             const Clock& clock)
    : users_(users), failures_(failures), hasher_(hasher), clock_(clock), decoyHash_(hashPassword(randomToken())) {}

User PasswordLogin::authenticate(const std::string& telephone, const std::string& password,
                                 const std::string& clientAddress) {
    const auto user = users_.byTelephone(telephone);
    const std::int64_t now = clock_.now();
    // Counted as a failure before the compare, so that parallel guesses cannot get past the limit
    // while the first ones are still being judged; a right password gives it back.
    const auto failure = failures_.claim(telephone, now, now - failureWindow, maxFailures);
    if (!failure) {
        logSecurityEvent("password-lockout", user ? std::optional(user->id) : std::nullopt, clientAddress);
        throw Refusal(429, "密码错误次数过多，请15分钟后再试，或使用短信验证码登录");
    }
    const bool hasPassword = user && user->passwordHash;
    bool matches = false;
    try {
        matches = hasher_.matches(hasPassword ? *user->passwordHash : decoyHash_, password) && hasPassword;
    } catch (const Refusal&) {
        failures_.release(*failure);  // too busy to compare: nothing was judged
        throw;
    }
    if (!matches) {
        throw Refusal(400, "手机号或密码错误");
    }
    failures_.release(*failure);
    if (!user->isActive) {
        throw Refusal(403, "该账号已停用");
    }
    return *user;
}

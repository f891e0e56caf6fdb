/*
 * Turns login requests into token pairs. Both logins read and check the body, pass the address
 * limiter, prove the caller by code or password, then start a login whose tokens go out as JSON.
 * Refresh swaps a token for a new pair, and logout revokes the caller's login. Refusals leave as
 * exceptions, thrown here or by the services.
 */
#include "api/auth_api.h"

#include "account/address_limiter.h"
#include "account/password_login.h"
#include "account/security_log.h"
#include "account/sms_service.h"
#include "account/token_service.h"
#include "domain/clock.h"
#include "api/json_body.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/router.h"

namespace {

constexpr std::size_t platformLength = 32;

nlohmann::json tokenJson(const TokenPair& pair) {
    return {{"access_token", pair.accessToken},
            {"refresh_token", pair.refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", pair.expiresIn}};
}

std::string mobileOf(const JsonBody& body) {
    std::string mobile = body.text("mobile");
    if (!isMainlandMobile(mobile)) {
        throw Refusal(400, "请输入正确的手机号码");
    }
    return mobile;
}

// A longer name is cut to 32 characters, not refused, and the field may be missing.
std::string platformOf(const JsonBody& body) {
    return firstCharacters(body.optionalText("platform"), platformLength);
}

} // namespace

void AuthApi::registerRoutes(Router& router, const std::string& prefix) {
    router.add("POST", prefix + "/auth/web/login", [this](const Request& r) { return smsLogin(r); });
    router.add("POST", prefix + "/auth/login", [this](const Request& r) { return passwordLogin(r); });
    router.add("POST", prefix + "/auth/token/refresh", [this](const Request& r) { return refresh(r); });
    router.add("POST", prefix + "/auth/logout", [this](const Request& r) { return logout(r); },
               RouteOptions{.needsLogin = true});
}

Reply AuthApi::smsLogin(const Request& request) {
    // Every field is read and checked first: a refusal after the check would waste the code.
    const JsonBody body(request.body);
    const std::string mobile = mobileOf(body);
    const std::string code = body.text("code");
    const std::string platform = platformOf(body);
    // Comes before verify, so that an address over its limit neither spends one of the code's 5
    // tries nor uses the code up.
    addresses_.admitCodeLogin(request.clientAddress);
    // The event must be the one the code was sent for, since it is part of the stored hash: a
    // "verifyOwner" code logs nobody in.
    sms_.verify(mobile, "loginOrReg", code, request.clientAddress);
    // Runs only once the code has proved the number, so a wrong code never creates a user.
    const User user = users_.findOrCreate(mobile, clock_.now());
    if (!user.isActive) {
        throw Refusal(403, "该账号已停用");
    }
    return Reply::ok(tokenJson(tokens_.startLogin(user.id, platform)));
}

Reply AuthApi::passwordLogin(const Request& request) {
    const JsonBody body(request.body);
    const std::string mobile = mobileOf(body);
    const std::string password = body.text("password");
    const std::string platform = platformOf(body);
    addresses_.admitPasswordLogin(request.clientAddress);
    const User user = passwords_.authenticate(mobile, password, request.clientAddress);
    return Reply::ok(tokenJson(tokens_.startLogin(user.id, platform)));
}

Reply AuthApi::refresh(const Request& request) {
    // The client sends the bare token as text/plain; surrounding white space is not part of it.
    const auto first = request.body.find_first_not_of(" \t\r\n");
    const auto last = request.body.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        throw Refusal(400, "缺少刷新令牌");
    }
    // For " abc\n" first is 1 and last is 3, so 3 characters are kept.
    return Reply::ok(tokenJson(tokens_.refresh(request.body.substr(first, last - first + 1), request.clientAddress)));
}

Reply AuthApi::logout(const Request& request) {
    tokens_.revokeLogin(request.caller.value().loginId);
    return Reply{200, "已退出登录", nullptr};
}

#include "api/auth_api.h"

#include "account/password_login.h"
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

std::string platformOf(const JsonBody& body) {
    std::string platform = body.optionalText("platform");
    return platform.substr(0, platformLength);
}

} // namespace

void AuthApi::registerRoutes(Router& router, const std::string& prefix) {
    router.add("POST", prefix + "/auth/web/login", [this](const Request& r) { return smsLogin(r); });
    router.add("POST", prefix + "/auth/login", [this](const Request& r) { return passwordLogin(r); });
    router.add("POST", prefix + "/auth/token/refresh", [this](const Request& r) { return refresh(r); });
}

Reply AuthApi::smsLogin(const Request& request) {
    const JsonBody body(request.body);
    const std::string mobile = mobileOf(body);
    const std::string code = body.text("code");
    sms_.verify(mobile, "loginOrReg", code);
    const User user = users_.findOrCreate(mobile, clock_.now());
    if (!user.isActive) {
        throw Refusal(403, "该账号已停用");
    }
    return Reply::ok(tokenJson(tokens_.startLogin(user.id, platformOf(body))));
}

Reply AuthApi::passwordLogin(const Request& request) {
    const JsonBody body(request.body);
    const std::string mobile = mobileOf(body);
    const User user = passwords_.authenticate(mobile, body.text("password"));
    return Reply::ok(tokenJson(tokens_.startLogin(user.id, platformOf(body))));
}

Reply AuthApi::refresh(const Request& request) {
    // The client sends the bare token as text/plain; surrounding white space is not part of it.
    const auto first = request.body.find_first_not_of(" \t\r\n");
    const auto last = request.body.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        throw Refusal(400, "缺少刷新令牌");
    }
    return Reply::ok(tokenJson(tokens_.refresh(request.body.substr(first, last - first + 1))));
}

#include "api/user_center_api.h"

#include "account/sms_service.h"
#include "api/json_body.h"
#include "api/multipart_form.h"
#include "crypto/secrets.h"
#include "domain/png_check.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/router.h"
#include "store/media_files.h"
#include "store/token_store.h"
#include "store/user_store.h"

namespace {

constexpr std::size_t nicknameMax = 20;
constexpr std::size_t passwordMin = 8;
constexpr std::size_t passwordMax = 30;

std::int64_t callerId(const Request& request) {
    return request.caller.value().userId;
}

nlohmann::json profileJson(const User& user) {
    return {{"id", user.id},         {"telephone", user.telephone}, {"nickname", user.nickname},
            {"avatar", user.avatar}, {"is_active", user.isActive},  {"is_staff", user.isStaff}};
}

void checkNickname(const std::string& nickname) {
    const auto length = utf8Length(nickname);
    if (!length) {
        throw Refusal(400, "字段 nickname 不是有效的 UTF-8 文本");
    }
    if (isBlank(nickname)) {
        throw Refusal(400, "请输入昵称");
    }
    if (*length > nicknameMax) {
        throw Refusal(400, "昵称长度不能超过20");
    }
}

void checkPassword(const std::string& password, const std::string& again) {
    const auto length = utf8Length(password);
    if (!length || *length < passwordMin || *length > passwordMax) {
        throw Refusal(400, "密码长度应为8到30个字符");
    }
    if (!equalInConstantTime(password, again)) {
        throw Refusal(400, "两次密码不一致");
    }
}

} // namespace

void UserCenterApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const RouteOptions upload{.needsLogin = true, .bodyLimit = avatarLimit + 64 * 1024};
    router.add("GET", prefix + "/usercenter/profile", [this](const Request& r) { return profile(r); }, loggedIn);
    router.add("POST", prefix + "/usercenter/update/info", [this](const Request& r) { return updateInfo(r); }, loggedIn);
    router.add("POST", prefix + "/usercenter/reset/password", [this](const Request& r) { return resetPassword(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/update/mobile", [this](const Request& r) { return updateMobile(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/update/avatar", [this](const Request& r) { return updateAvatar(r); },
               upload);
}

Reply UserCenterApi::currentProfile(const Request& request) {
    const auto user = users_.byId(callerId(request));
    if (!user) {
        throw Refusal(401, "请登录");
    }
    return Reply::ok(profileJson(*user));
}

Reply UserCenterApi::profile(const Request& request) {
    return currentProfile(request);
}

Reply UserCenterApi::updateInfo(const Request& request) {
    const std::string nickname = JsonBody(request.body).text("nickname");
    checkNickname(nickname);
    users_.setNickname(callerId(request), nickname);
    return currentProfile(request);
}

Reply UserCenterApi::resetPassword(const Request& request) {
    const JsonBody body(request.body);
    const std::string password = body.text("password");
    checkPassword(password, body.text("password_two"));
    users_.setPasswordHash(callerId(request), hashPassword(password));
    // Whoever else holds a login of this user (a lost laptop) is logged out; this one stays.
    tokens_.revokeOtherLogins(callerId(request), request.caller->loginId);
    return Reply{200, "密码已修改", nullptr};
}

Reply UserCenterApi::updateMobile(const Request& request) {
    const JsonBody body(request.body);
    const std::string mobile = body.text("mobile");
    const std::string code = body.text("code");
    if (!isMainlandMobile(mobile)) {
        throw Refusal(400, "请输入正确的手机号码");
    }
    const auto holder = users_.byTelephone(mobile);
    if (holder && holder->id != callerId(request)) {
        throw Refusal(409, "该手机号已被其他账号使用");
    }
    sms_.verify(mobile, "changeMobile", code);
    // Checked again by the update itself, for another user taking the number meanwhile.
    if (!users_.setTelephone(callerId(request), mobile)) {
        throw Refusal(409, "该手机号已被其他账号使用");
    }
    return currentProfile(request);
}

Reply UserCenterApi::updateAvatar(const Request& request) {
    const auto file = multipartPart(request.header("content-type"), request.body, "file");
    if (!file) {
        throw Refusal(400, "缺少字段 file");
    }
    if (file->size() > avatarLimit) {
        throw Refusal(413, "头像图片不能超过 2 MiB");
    }
    if (!isWellFormedPng(*file)) {
        throw Refusal(400, "头像必须是 PNG 图片");
    }
    users_.setAvatar(callerId(request), "/media/" + media_.savePng(*file));
    return currentProfile(request);
}

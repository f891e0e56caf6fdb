/*
 * Lets logged-in users view and change their own profile, password, telephone number and avatar.
 * Changing the password or the number takes two steps: verifyOwner checks a code for the current
 * number and notes the proof on the login, and requireOwnerProof looks for that note later.
 * Handlers that change the profile answer with the user read back from the store, so the client
 * sees what was saved. Avatar files are shared between users with the same image, which is why
 * their replacement runs under one mutex.
 */
#include "api/user_center_api.h"

#include "account/password_hasher.h"
#include "account/security_log.h"
#include "account/sms_service.h"
#include "account/token_service.h"
#include "api/json_body.h"
#include "api/multipart_form.h"
#include "crypto/secrets.h"
#include "domain/png_check.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/router.h"
#include "store/media_files.h"
#include "store/user_store.h"

namespace {

// Counted in characters, not bytes. The refusal texts below spell out this limit and the password
// limits, so they have to be changed together.
constexpr std::size_t nicknameMax = 20;
// Avatars are served from "/media/<file>", outside the API prefix.
constexpr const char* mediaPrefix = "/media/";
constexpr std::size_t passwordMin = 8;
constexpr std::size_t passwordMax = 30;

std::int64_t callerId(const Request& request) {
    // value() throws when there is no caller, so this is only for routes registered with
    // needsLogin.
    return request.caller.value().userId;
}

// The fields are listed by hand, so a field added to User is not sent to clients until it is named
// here.
nlohmann::json profileJson(const User& user) {
    return {{"id", user.id},         {"telephone", user.telephone}, {"nickname", user.nickname},
            {"avatar", user.avatar}, {"is_active", user.isActive},  {"is_staff", user.isStaff}};
}

// `nickname` has passed JsonBody's text checks, so it is valid UTF-8.
void checkNickname(const std::string& nickname) {
    if (isBlank(nickname)) {
        throw Refusal(400, "请输入昵称");
    }
    // Twenty Chinese characters take 60 bytes in UTF-8 and still pass.
    if (utf8Length(nickname).value_or(0) > nicknameMax) {
        throw Refusal(400, "昵称长度不能超过20");
    }
}

void checkPassword(const std::string& password, const std::string& again) {
    const auto length = utf8Length(password);
    // Text that is not valid UTF-8 has no length and is refused with the same message.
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
    // The extra 64 KiB leave room for the multipart delimiters and headers, so an image of exactly
    // avatarLimit still fits, and one slightly larger reaches the clearer refusal in updateAvatar.
    const RouteOptions upload{.needsLogin = true, .bodyLimit = avatarLimit + 64 * 1024};
    router.add("GET", prefix + "/usercenter/profile", [this](const Request& r) { return profile(r); }, loggedIn);
    router.add("GET", prefix + "/usercenter/verify_owner", [this](const Request& r) { return ownerProofNeeded(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/verify_owner", [this](const Request& r) { return verifyOwner(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/update/info", [this](const Request& r) { return updateInfo(r); }, loggedIn);
    router.add("POST", prefix + "/usercenter/reset/password", [this](const Request& r) { return resetPassword(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/update/mobile", [this](const Request& r) { return updateMobile(r); },
               loggedIn);
    router.add("POST", prefix + "/usercenter/update/avatar", [this](const Request& r) { return updateAvatar(r); },
               upload);
}

User UserCenterApi::currentUser(const Request& request) {
    auto user = users_.byId(callerId(request));
    // A login can outlast its user; the client is then told to log in again.
    if (!user) {
        throw Refusal(401, "请登录");
    }
    return std::move(*user);
}

Reply UserCenterApi::currentProfile(const Request& request) {
    return Reply::ok(profileJson(currentUser(request)));
}

Reply UserCenterApi::profile(const Request& request) {
    return currentProfile(request);
}

// Checked before anything else of the request, so that a refusal uses up no code.
void UserCenterApi::requireOwnerProof(const Request& request) {
    // The proof belongs to this login and not to the user, so a second login of the same user has
    // to prove itself separately.
    if (!tokens_.ownerRecentlyProven(request.caller->loginId)) {
        throw Refusal(403, "请先验证当前手机号");
    }
}

Reply UserCenterApi::ownerProofNeeded(const Request& request) {
    return Reply::ok({{"needed", !tokens_.ownerRecentlyProven(request.caller->loginId)}});
}

Reply UserCenterApi::verifyOwner(const Request& request) {
    const std::string code = JsonBody(request.body).text("code");
    // The number comes from the stored user, not from the request, matching where SystemApi sends
    // owner codes. Verification has to precede the note below: if it throws, no proof is recorded.
    sms_.verify(currentUser(request).telephone, SmsService::ownerEvent, code, request.clientAddress);
    tokens_.noteOwnerProven(request.caller->loginId);
    return Reply::ok({{"needed", false}});
}

Reply UserCenterApi::updateInfo(const Request& request) {
    const std::string nickname = JsonBody(request.body).text("nickname");
    checkNickname(nickname);
    users_.setNickname(callerId(request), nickname);
    return currentProfile(request);
}

Reply UserCenterApi::resetPassword(const Request& request) {
    requireOwnerProof(request);
    const JsonBody body(request.body);
    const std::string password = body.text("password");
    checkPassword(password, body.text("password_two"));
    // Only the hash is handed to the store, together with the login that made the change.
    users_.changePassword(callerId(request), request.caller->loginId, hasher_.hash(password));
    logSecurityEvent("password-change", callerId(request), request.clientAddress);
    return Reply{200, "密码已修改", nullptr};
}

Reply UserCenterApi::updateMobile(const Request& request) {
    requireOwnerProof(request);
    const JsonBody body(request.body);
    const std::string mobile = body.text("mobile");
    const std::string code = body.text("code");
    // Checked before the code is verified, so a mistyped number does not use up the code.
    if (!isMainlandMobile(mobile)) {
        throw Refusal(400, "请输入正确的手机号码");
    }
    // Only someone who holds the number learns whether another account has it.
    sms_.verify(mobile, "changeMobile", code, request.clientAddress);
    // The store reports a number that is already taken by returning false, so no separate lookup
    // is made here that could be outdated by the time of the change.
    if (!users_.changeTelephone(callerId(request), request.caller->loginId, mobile)) {
        throw Refusal(409, "该手机号已被其他账号使用");
    }
    // Reached only once the change has been made, so refused attempts are not logged as changes.
    logSecurityEvent("number-change", callerId(request), request.clientAddress);
    return currentProfile(request);
}

Reply UserCenterApi::updateAvatar(const Request& request) {
    const auto file = multipartPart(request.header("content-type"), request.body, "file");
    if (!file) {
        throw Refusal(400, "缺少字段 file");
    }
    // The cheap size test comes before the PNG is examined, and pngSize below is asked only about
    // data that has passed isWellFormedPng.
    if (file->size() > avatarLimit) {
        throw Refusal(413, "头像图片不能超过 2 MiB");
    }
    if (!isWellFormedPng(*file)) {
        throw Refusal(400, "头像必须是 PNG 图片");
    }
    // A few kilobytes can announce a picture that takes gigabytes to draw, in every client that
    // shows it.
    if (const PngSize size = pngSize(*file); size.width > avatarSideMax || size.height > avatarSideMax) {
        throw Refusal(400, "头像图片过大");
    }
    replaceAvatar(callerId(request), *file);
    return currentProfile(request);
}

// One replacement at a time, so that a file found unused is not deleted while another user is
// just taking the same image.
void UserCenterApi::replaceAvatar(std::int64_t userId, const std::string& png) {
    // Held from saving the new file to removing the old one. Otherwise another user could save the
    // same image and have its file deleted before their avatar refers to it.
    const std::lock_guard lock(avatarMutex_);
    const auto user = users_.byId(userId);
    const std::string avatar = mediaPrefix + media_.savePng(png);
    // Has to come before avatarInUse is asked, or this user's own old entry would still count and
    // the old file would never be removed.
    users_.setAvatar(userId, avatar);
    const std::string previous = user ? user->avatar : std::string();
    // The old file goes only if it lies under the media prefix, is not the image just uploaded
    // again, since equal content gets the same name, and is no other user's avatar. A missing user
    // gives "", which fails the first test.
    if (previous.starts_with(mediaPrefix) && previous != avatar && !users_.avatarInUse(previous)) {
        // Cuts the prefix off, as the media store works with bare names: "/media/a.png" becomes
        // "a.png".
        media_.remove(previous.substr(std::string_view(mediaPrefix).size()));
    }
}

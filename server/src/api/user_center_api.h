#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class MediaFiles;
class PasswordHasher;
class Router;
class SmsService;
class TokenStore;
class UserStore;
struct Reply;
struct Request;

// "/usercenter/…": the logged-in user's profile, nickname, password, number and avatar.
class UserCenterApi {
public:
    static constexpr std::size_t avatarLimit = std::size_t{2} << 20;
    static constexpr std::uint32_t avatarSideMax = 4096;  // pixels, either way

    UserCenterApi(UserStore& users, SmsService& sms, TokenStore& tokens, MediaFiles& media, PasswordHasher& hasher)
        : users_(users), sms_(sms), tokens_(tokens), media_(media), hasher_(hasher) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply profile(const Request& request);
    Reply updateInfo(const Request& request);
    Reply resetPassword(const Request& request);
    Reply updateMobile(const Request& request);
    Reply updateAvatar(const Request& request);

private:
    Reply currentProfile(const Request& request);
    void endOtherLogins(const Request& request);
    void replaceAvatar(std::int64_t userId, const std::string& png);

    UserStore& users_;
    SmsService& sms_;
    TokenStore& tokens_;
    MediaFiles& media_;
    PasswordHasher& hasher_;
    std::mutex avatarMutex_;
};

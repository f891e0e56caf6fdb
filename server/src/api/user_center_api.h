#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class MediaFiles;
class PasswordHasher;
class Router;
class SmsService;
class TokenService;
class UserStore;
struct Reply;
struct Request;
struct User;

// "/usercenter/…": the logged-in user's profile, nickname, password, number and avatar. A password
// or number change ends the user's other logins, so it needs the owner's proof first: a login that
// started less than 10 minutes ago, or a "verifyOwner" code sent to the current number.
class UserCenterApi {
public:
    static constexpr std::size_t avatarLimit = std::size_t{2} << 20;
    static constexpr std::uint32_t avatarSideMax = 4096;  // pixels, either way

    UserCenterApi(UserStore& users, SmsService& sms, TokenService& tokens, MediaFiles& media, PasswordHasher& hasher)
        : users_(users), sms_(sms), tokens_(tokens), media_(media), hasher_(hasher) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply profile(const Request& request);
    Reply ownerProofNeeded(const Request& request);
    Reply verifyOwner(const Request& request);
    Reply updateInfo(const Request& request);
    Reply resetPassword(const Request& request);
    Reply updateMobile(const Request& request);
    Reply updateAvatar(const Request& request);

private:
    Reply currentProfile(const Request& request);
    User currentUser(const Request& request);
    void requireOwnerProof(const Request& request);
    void replaceAvatar(std::int64_t userId, const std::string& png);

    UserStore& users_;
    SmsService& sms_;
    TokenService& tokens_;
    MediaFiles& media_;
    PasswordHasher& hasher_;
    std::mutex avatarMutex_;
};

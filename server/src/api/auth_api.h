/*
 * Offers the login endpoints as one class that holds no state of its own, only references to the
 * services it calls. Those must outlive it, and the object must stay alive in place while the
 * router can call it, since the registered handlers capture `this`.
 */
#pragma once

#include <string>

class AddressLimiter;
class Clock;
class PasswordLogin;
class Router;
class SmsService;
class TokenService;
class UserStore;
struct Reply;
struct Request;

// "/auth/…": login by SMS code or password, the token refresh, and logout.
class AuthApi {
public:
    AuthApi(UserStore& users, SmsService& sms, PasswordLogin& passwords, TokenService& tokens,
            AddressLimiter& addresses, const Clock& clock)
        : users_(users), sms_(sms), passwords_(passwords), tokens_(tokens), addresses_(addresses), clock_(clock) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply smsLogin(const Request& request);
    Reply passwordLogin(const Request& request);
    Reply refresh(const Request& request);
    Reply logout(const Request& request);

private:
    UserStore& users_;
    SmsService& sms_;
    PasswordLogin& passwords_;
    TokenService& tokens_;
    AddressLimiter& addresses_;
    const Clock& clock_;
};

/*
 * Declares the handler object behind the system endpoints. It holds only references, and the
 * registered routes capture its address, so it must outlive the router's use of them.
 */
#pragma once

#include <string>

class AddressLimiter;
class ContentStore;
class Router;
class SmsService;
class UserStore;
struct Reply;
struct Request;

// "/system/…": SMS codes, the settings texts and the notices.
class SystemApi {
public:
    SystemApi(ContentStore& content, SmsService& sms, AddressLimiter& addresses, UserStore& users)
        : content_(content), sms_(sms), addresses_(addresses), users_(users) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply sendSms(const Request& request);
    Reply setting(const Request& request);
    Reply notices(const Request& request);

private:
    std::string codeTelephone(const Request& request, const std::string& event);

    // Borrowed, not owned: these four have to live longer than this object.
    ContentStore& content_;
    SmsService& sms_;
    AddressLimiter& addresses_;
    UserStore& users_;
};

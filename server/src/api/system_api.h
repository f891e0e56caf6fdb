#pragma once

#include <string>

class AddressLimiter;
class ContentStore;
class Router;
class SmsService;
struct Reply;
struct Request;

// "/system/…": SMS codes, the settings texts and the notices.
class SystemApi {
public:
    SystemApi(ContentStore& content, SmsService& sms, AddressLimiter& addresses)
        : content_(content), sms_(sms), addresses_(addresses) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply sendSms(const Request& request);
    Reply setting(const Request& request);
    Reply notices(const Request& request);

private:
    ContentStore& content_;
    SmsService& sms_;
    AddressLimiter& addresses_;
};

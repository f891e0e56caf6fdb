#pragma once

#include <string>

class ContentStore;
class Router;
class SmsService;
struct Reply;
struct Request;

// "/system/…": SMS codes, the settings texts and the notices.
class SystemApi {
public:
    SystemApi(ContentStore& content, SmsService& sms) : content_(content), sms_(sms) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply sendSms(const Request& request);
    Reply setting(const Request& request);
    Reply notices(const Request& request);

private:
    ContentStore& content_;
    SmsService& sms_;
};

/*
 * Sends SMS codes and serves the settings texts and active notices. sendSms puts the client
 * address to the limiter, lets codeTelephone choose the number and hands both to the SMS service.
 * The other two handlers only read from the content store and need no caller.
 */
#include "api/system_api.h"

#include "account/address_limiter.h"
#include "account/sms_service.h"
#include "api/json_body.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/content_store.h"
#include "store/user_store.h"

void SystemApi::registerRoutes(Router& router, const std::string& prefix) {
    // The login is read because codeTelephone needs the caller for owner codes, but it may be
    // absent for other events.
    router.add("POST", prefix + "/system/sms/send", [this](const Request& r) { return sendSms(r); },
               RouteOptions{.readsLogin = true});
    router.add("GET", prefix + "/system/settings/:key", [this](const Request& r) { return setting(r); });
    router.add("GET", prefix + "/system/notice/query", [this](const Request& r) { return notices(r); });
}

// A code that proves the owner of a login goes to the caller's own number, whatever number the
// request names: sent anywhere else it would prove nothing.
std::string SystemApi::codeTelephone(const Request& request, const std::string& event) {
    if (event != SmsService::ownerEvent) {
        return queryText(request, "telephone");
    }
    // A request without a login and a login whose user no longer exists get the same 401.
    const auto user = request.caller ? users_.byId(request.caller->userId) : std::nullopt;
    if (!user) {
        throw Refusal(401, "请登录");
    }
    return user->telephone;
}

Reply SystemApi::sendSms(const Request& request) {
    // Comes before the parameters are read and the SMS service is called, so an exception from the
    // limiter ends the request with no message sent.
    addresses_.admitCodeSend(request.clientAddress);
    const std::string event = queryText(request, "event");
    sms_.send(codeTelephone(request, event), event, request.clientAddress);
    return Reply{200, "验证码已发送", nullptr};
}

Reply SystemApi::setting(const Request& request) {
    const auto value = content_.setting(request.params.at("key"));
    if (!value) {
        throw Refusal(404, "内容不存在");
    }
    return Reply::ok(*value);
}

Reply SystemApi::notices(const Request&) {
    nlohmann::json list = nlohmann::json::array();
    for (const Notice& notice : content_.activeNotices()) {
        list.push_back({{"id", notice.id}, {"title", notice.title}, {"detail", notice.detail},
                        {"created_at", notice.createdAt}});
    }
    return Reply::ok(std::move(list));
}

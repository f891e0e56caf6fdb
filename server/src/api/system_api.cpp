#include "api/system_api.h"

#include "account/address_limiter.h"
#include "account/sms_service.h"
#include "api/json_body.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/content_store.h"

void SystemApi::registerRoutes(Router& router, const std::string& prefix) {
    router.add("POST", prefix + "/system/sms/send", [this](const Request& r) { return sendSms(r); });
    router.add("GET", prefix + "/system/settings/:key", [this](const Request& r) { return setting(r); });
    router.add("GET", prefix + "/system/notice/query", [this](const Request& r) { return notices(r); });
}

Reply SystemApi::sendSms(const Request& request) {
    addresses_.admitCodeSend(request.clientAddress);
    sms_.send(queryText(request, "telephone"), queryText(request, "event"), request.clientAddress);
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

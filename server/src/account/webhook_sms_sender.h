#pragma once

#include "account/sms_sender.h"
#include "options/http_url.h"

#include <chrono>

// Production delivery: POSTs {"telephone", "code", "event"} as JSON to a gateway's webhook and
// counts any 2xx status as sent. https is verified against the system's CA store and host name.
class WebhookSmsSender : public SmsSender {
public:
    WebhookSmsSender(HttpUrl url, std::chrono::seconds timeout) : url_(std::move(url)), timeout_(timeout) {}

    void send(const std::string& telephone, const std::string& code, const std::string& event) override;

private:
    HttpUrl url_;
    std::chrono::seconds timeout_;
};

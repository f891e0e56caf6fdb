#pragma once

#include "account/sms_sender.h"
#include "net/outgoing_http.h"
#include "options/http_url.h"

#include <chrono>

// Production delivery: POSTs {"telephone", "code", "event"} as JSON to a gateway's webhook and
// counts any 2xx status as sent. One deadline covers the whole exchange, the name lookup included.
class WebhookSmsSender : public SmsSender {
public:
    WebhookSmsSender(HttpUrl url, std::chrono::seconds timeout);
    ~WebhookSmsSender() override;

    void send(const std::string& telephone, const std::string& code, const std::string& event) override;

private:
    HttpUrl url_;
    std::chrono::seconds timeout_;
    OutgoingHttp http_;
};

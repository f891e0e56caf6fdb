#pragma once

#include "account/sms_sender.h"
#include "options/http_url.h"

#include <chrono>
#include <memory>

// Production delivery: POSTs {"telephone", "code", "event"} as JSON to a gateway's webhook and
// counts any 2xx status as sent. https is verified against the system's CA store and host name.
// One deadline covers the whole exchange, the name lookup included.
class WebhookSmsSender : public SmsSender {
public:
    WebhookSmsSender(HttpUrl url, std::chrono::seconds timeout);
    ~WebhookSmsSender() override;

    void send(const std::string& telephone, const std::string& code, const std::string& event) override;

private:
    class Network;

    HttpUrl url_;
    std::chrono::seconds timeout_;
    std::unique_ptr<Network> network_;
};

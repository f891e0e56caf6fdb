/*
 * Sends a login code as a hand-written HTTP/1.1 POST and judges the reply by its status alone.
 * send builds the JSON body, formatRequest wraps it, the exchange carries it under the timeout and
 * reply cap, and statusOf reads the outcome.
 */
#include "account/webhook_sms_sender.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

// The status line and headers are all that is read of a reply; a gateway that sends more is cut.
constexpr std::size_t maxReplyBytes = 64 * 1024;

std::string formatRequest(const HttpUrl& url, const std::string& body) {
    return "POST " + url.target + " HTTP/1.1\r\nHost: " + OutgoingHttp::hostHeader(url) +
           "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// "HTTP/1.1 200 OK…" gives 200; anything unreadable gives 0.
int statusOf(const std::string& response) {
    // "HTTP/1.1 " takes 9 characters, so the three status digits sit at 9 to 11 and a reply
    // shorter than 12 lacks them.
    if (!response.starts_with("HTTP/1.") || response.size() < 12) {
        return 0;
    }
    try {
        return std::stoi(response.substr(9, 3));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

WebhookSmsSender::WebhookSmsSender(HttpUrl url, std::chrono::seconds timeout)
    : url_(std::move(url)), timeout_(timeout) {}

WebhookSmsSender::~WebhookSmsSender() = default;

void WebhookSmsSender::send(const std::string& telephone, const std::string& code, const std::string& event) {
    const std::string body = nlohmann::json{{"telephone", telephone}, {"code", code}, {"event", event}}.dump();
    try {
        const int status = statusOf(http_.exchange(url_, formatRequest(url_, body), timeout_, maxReplyBytes));
        if (status < 200 || status > 299) {
            throw std::runtime_error("answered with status " + std::to_string(status));
        }
    } catch (const std::exception& error) {
        // Also catches the status error thrown just above, so that a failed exchange and a refusal
        // both reach the caller as one kind of error naming the host.
        throw std::runtime_error("SMS webhook " + url_.host + ": " + error.what());
    }
}

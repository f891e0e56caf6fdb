#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

// What a handler answers. API replies travel as the envelope {code, message, data[, has_next]}
// with HTTP 200 and the outcome in `code`; a few routes (media files) send raw bytes instead.
struct Reply {
    Reply() = default;
    Reply(int code, std::string message, nlohmann::json data = nullptr)
        : code(code), message(std::move(message)), data(std::move(data)) {}

    int code = 0;
    std::string message;
    nlohmann::json data;            // null when there is nothing to send
    std::optional<bool> hasNext;    // only on paged lists

    int httpStatus = 200;
    std::string contentType;        // set for raw replies only
    std::string rawBody;
    std::map<std::string, std::string> headers;  // extra headers of raw replies

    static Reply ok(nlohmann::json data = nullptr) { return Reply{200, "success", std::move(data)}; }
    static Reply error(int code, std::string message) { return Reply{code, std::move(message), nullptr}; }
    // Code 503 "服务繁忙，请稍后再试" with HTTP status 503. Only ever for a request that was not
    // carried out: the balancer sends a request so answered to another instance.
    static Reply unavailable();

    bool isRaw() const { return !contentType.empty(); }
    std::string envelope() const;
    // The whole HTTP/1.1 response: status line, headers and body.
    std::string httpMessage(bool keepAlive) const;
};

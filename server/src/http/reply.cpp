#include "http/reply.h"

std::string Reply::envelope() const {
    // Ordered so the keys read as clients document them: code, message, data.
    nlohmann::ordered_json body{{"code", code}, {"message", message}, {"data", data}};
    if (hasNext) {
        body["has_next"] = *hasNext;
    }
    // Replace rather than throw on bad UTF-8 in a message, so one bad text never loses a reply.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply Reply::unavailable() {
    Reply reply = error(503, "服务繁忙，请稍后再试");
    reply.httpStatus = 503;
    return reply;
}

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "";
    }
}

} // namespace

std::string Reply::httpMessage(bool keepAlive) const {
    const std::string body = isRaw() ? rawBody : envelope();
    std::string message = "HTTP/1.1 " + std::to_string(httpStatus) + " " + reasonPhrase(httpStatus) + "\r\n";
    message += "Content-Type: ";
    message += isRaw() ? contentType : "application/json; charset=utf-8";
    message += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (!keepAlive) {
        message += "Connection: close\r\n";
    }
    for (const auto& [name, value] : headers) {
        message += name + ": " + value + "\r\n";
    }
    message += "\r\n";
    message += body;
    return message;
}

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

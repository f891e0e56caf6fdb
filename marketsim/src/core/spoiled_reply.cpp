/*
 * Replaces or damages a finished reply according to the fault kind. Some kinds substitute a fixed
 * status and body; NoData and Dash parse the JSON and alter only its payload keys, leaving the
 * rest of the envelope alone.
 */
#include "core/spoiled_reply.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace {

using nlohmann::json;

constexpr std::array<const char*, 3> payloadKeys = {"data", "result", "QuotationCodeTable"};

// Keeps the text before the first comma and puts a dash for each field after it:
// "2024-01-02,10,11" becomes "2024-01-02,-,-".
std::string dashedKline(const std::string& text) {
    std::string out = text.substr(0, text.find(','));
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', comma + 1)) {
        out += ",-";
    }
    return out;
}

void dash(json& value, bool inKlines) {
    if (value.is_number()) {
        value = "-";
    } else if (value.is_string() && inKlines) {
        value = dashedKline(value.get<std::string>());
    } else if (value.is_array()) {
        for (json& item : value) {
            dash(item, inKlines);
        }
    } else if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            // The flag holds for the value under "klines", including the strings of its array, so
            // names and codes elsewhere keep their text.
            dash(item, key == "klines");
        }
    }
}

} // namespace

SimReply spoiled(SimReply reply, FaultKind kind) {
    switch (kind) {
    case FaultKind::NonJson:
        return {200, "text/html; charset=utf-8", "<html><body><h1>502 Bad Gateway</h1></body></html>"};
    case FaultKind::Http500:
        return {500, "application/json; charset=utf-8", R"({"error":"injected failure"})"};
    case FaultKind::Http400:
        return {400, "application/json; charset=utf-8", R"({"error":"injected refusal"})"};
    case FaultKind::NoData:
    case FaultKind::Dash: {
        json document = json::parse(reply.body, nullptr, false);
        for (const char* key : payloadKeys) {
            if (!document.is_object() || !document.contains(key)) {
                continue;
            }
            if (kind == FaultKind::NoData) {
                // Removes the key itself, which a client sees differently from a null payload.
                document.erase(key);
            } else {
                dash(document[key], false);
            }
        }
        reply.body = document.dump();
        return reply;
    }
    case FaultKind::Slow:
    case FaultKind::Cut:
        return reply;
    }
    return reply;
}

/*
 * Parses request bodies and reads text fields out of them, answering bad input with Refusal 400.
 * The JsonBody constructor settles once that the body is an object, so the getters can look fields
 * up directly. The text getters share checkedText, which checks presence, type and characters in
 * that order. queryText does the presence check for query parameters but does not check their
 * characters.
 */
#include "api/json_body.h"

#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/request.h"

nlohmann::json parseRequestJson(const std::string& body) {
    // Refused while parsing, before the deep structure is built.
    const auto depthCheck = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxRequestDepth) {
            throw Refusal(400, "请求内容的 JSON 嵌套过深");
        }
        return true;
    };
    // The last argument turns parse exceptions off: a syntax error comes back as a discarded
    // value, which the caller has to test for.
    return nlohmann::json::parse(body, depthCheck, false);
}

JsonBody::JsonBody(const std::string& body) : object_(parseRequestJson(body)) {
    // The parser also refuses ill-formed UTF-8 and lone surrogates in \u escapes.
    if (object_.is_discarded()) {
        throw Refusal(400, "请求内容不是有效的 JSON");
    }
    if (!object_.is_object()) {
        throw Refusal(400, "请求内容应为 JSON 对象");
    }
}

std::string JsonBody::checkedText(const std::string& name, bool multiLine) const {
    const auto found = object_.find(name);
    if (found == object_.end() || found->is_null()) {
        throw Refusal(400, "缺少字段 " + name);
    }
    if (!found->is_string()) {
        throw Refusal(400, "字段 " + name + " 应为文本");
    }
    std::string value = found->get<std::string>();
    if (!isPlainText(value, multiLine)) {
        throw Refusal(400, "字段 " + name + " 含有不允许的字符");
    }
    return value;
}

std::string JsonBody::text(const std::string& name) const {
    return checkedText(name, false);
}

std::string JsonBody::multiLineText(const std::string& name) const {
    return checkedText(name, true);
}

std::string JsonBody::optionalText(const std::string& name) const {
    const auto found = object_.find(name);
    // Only an absent or null field gives "". A number, for example, still goes through text and is
    // refused.
    return found == object_.end() || found->is_null() ? std::string() : text(name);
}

std::string queryText(const Request& request, const std::string& name) {
    const auto found = request.query.find(name);
    // A parameter present but empty, as in "?event=", counts as missing.
    if (found == request.query.end() || found->second.empty()) {
        throw Refusal(400, "缺少参数 " + name);
    }
    return found->second;
}

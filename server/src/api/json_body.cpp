#include "api/json_body.h"

#include "domain/refusal.h"
#include "http/request.h"

JsonBody::JsonBody(const std::string& body) : object_(nlohmann::json::parse(body, nullptr, false)) {
    if (object_.is_discarded()) {
        throw Refusal(400, "请求内容不是有效的 JSON");
    }
    if (!object_.is_object()) {
        throw Refusal(400, "请求内容应为 JSON 对象");
    }
}

std::string JsonBody::text(const std::string& name) const {
    const auto found = object_.find(name);
    if (found == object_.end() || found->is_null()) {
        throw Refusal(400, "缺少字段 " + name);
    }
    if (!found->is_string()) {
        throw Refusal(400, "字段 " + name + " 应为文本");
    }
    return found->get<std::string>();
}

std::string JsonBody::optionalText(const std::string& name) const {
    const auto found = object_.find(name);
    return found == object_.end() || found->is_null() ? std::string() : text(name);
}

std::string queryText(const Request& request, const std::string& name) {
    const auto found = request.query.find(name);
    if (found == request.query.end() || found->second.empty()) {
        throw Refusal(400, "缺少参数 " + name);
    }
    return found->second;
}

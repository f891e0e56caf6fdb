#pragma once

// The ids of the tags a user sees, by name: "资产类别" for a root, "资产类别/股票" for a child,
// as the tag tree gives them.

#include "api_client.h"

#include <cstdint>
#include <map>
#include <string>

inline std::map<std::string, std::int64_t> tagIdsByName(const ApiClient& api) {
    std::map<std::string, std::int64_t> ids;
    const nlohmann::json tree = api.get("/jizhang/tags/tree").at("data");
    for (const nlohmann::json& root : tree) {
        const std::string name = root.at("name");
        ids[name] = root.at("id");
        for (const nlohmann::json& child : root.at("children")) {
            ids[name + "/" + child.at("name").get<std::string>()] = child.at("id");
        }
    }
    return ids;
}

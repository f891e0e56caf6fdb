#pragma once

#include <nlohmann/json.hpp>

#include <string>

// What a handler answers. It always travels as the envelope {code, message, data} with HTTP 200;
// the outcome is in `code`.
struct Reply {
    int code = 0;
    std::string message;
    nlohmann::json data;  // null when there is nothing to send

    std::string envelope() const;
};

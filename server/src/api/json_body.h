#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct Request;

// The JSON object in a request body. Getters throw Refusal 400 naming the field that is missing
// or of the wrong type, so handlers read fields without checking each one.
class JsonBody {
public:
    // Throws Refusal 400 when the body is not a JSON object.
    explicit JsonBody(const std::string& body);

    std::string text(const std::string& name) const;
    std::string optionalText(const std::string& name) const;  // "" when absent or null

private:
    nlohmann::json object_;
};

// A query parameter; throws Refusal 400 naming it when absent.
std::string queryText(const Request& request, const std::string& name);

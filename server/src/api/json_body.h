#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct Request;

// A request body as JSON; discarded when it is no JSON (ill-formed UTF-8 included). Throws Refusal
// 400 when it nests deeper than maxRequestDepth: no request of ours comes near, and a structure
// thousands of levels deep would exhaust a thread's stack when it is later copied or printed.
nlohmann::json parseRequestJson(const std::string& body);
constexpr int maxRequestDepth = 16;

// The JSON object in a request body. Getters throw Refusal 400 naming the field that is missing,
// of the wrong type or holding characters a text may not hold, so handlers read fields without
// checking each one.
class JsonBody {
public:
    // Throws Refusal 400 when the body is not a JSON object (invalid UTF-8 included).
    explicit JsonBody(const std::string& body);

    // One line of text: no control characters at all.
    std::string text(const std::string& name) const;
    std::string optionalText(const std::string& name) const;  // "" when absent or null
    // A text that may run over several lines: line feeds, carriage returns and tabs are kept.
    std::string multiLineText(const std::string& name) const;
    // The whole object, for fields that are no texts.
    const nlohmann::json& object() const { return object_; }

private:
    std::string checkedText(const std::string& name, bool multiLine) const;

    nlohmann::json object_;
};

// A query parameter; throws Refusal 400 naming it when absent.
std::string queryText(const Request& request, const std::string& name);

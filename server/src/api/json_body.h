#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct Request;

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

private:
    std::string checkedText(const std::string& name, bool multiLine) const;

    nlohmann::json object_;
};

// A query parameter; throws Refusal 400 naming it when absent.
std::string queryText(const Request& request, const std::string& name);

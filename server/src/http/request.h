#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The user a valid access token belongs to, and the login that token came from.
struct Caller {
    std::int64_t userId = 0;
    std::int64_t loginId = 0;
    bool isStaff = false;
};

// One HTTP request as handlers see it, free of the HTTP library's types.
struct Request {
    std::string method;                          // "GET", "POST", …
    std::string path;                            // without the query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::map<std::string, std::string> query;    // decoded query parameters
    std::map<std::string, std::string> params;   // ":name" segments of the matched route
    std::optional<Caller> caller;                // set on routes that need or read a login
    // The client's IP address: the peer's, or the one a trusted proxy put in X-Forwarded-For.
    std::string clientAddress;

    // The header's value, "" when absent.
    std::string header(const std::string& lowerCaseName) const {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

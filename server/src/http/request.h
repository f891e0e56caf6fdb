#pragma once

#include <map>
#include <string>

// One HTTP request as handlers see it, free of the HTTP library's types.
struct Request {
    std::string method;                          // "GET", "POST", …
    std::string path;                            // without the query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

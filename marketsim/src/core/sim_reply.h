#pragma once

#include <string>

// What the simulator sends back for one request, before the listener writes it out.
struct SimReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

#pragma once

#include "http/reply.h"
#include "http/request.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

using Handler = std::function<Reply(const Request&)>;

// Maps method and path to the handler that answers them. The api/ folder registers its
// handlers here; the listener only calls dispatch().
class Router {
public:
    void add(std::string method, std::string path, Handler handler);

    // Unknown routes answer code 404. A handler that throws answers code 500, so a fault in
    // one request never reaches the listener.
    Reply dispatch(const Request& request) const;

private:
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
};

/*
 * Finds the handler for a request and turns refusals and exceptions from it into replies.
 * dispatch() looks up the route with find(), lets admit() check signature and size, and hands over
 * to run(), where authorise() fills in the caller before the handler is called, both inside one
 * try block. The routes are read without a lock, so add() must be finished before several threads
 * dispatch.
 */
#include "http/router.h"

#include "domain/refusal.h"

#include <iostream>

namespace {

// "/a/b" gives "", "a", "b" and "/a/" gives "", "a", "", so a trailing slash makes a different
// path. On the last segment slash is npos, and substr cuts the huge length to what is left.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) {
            return segments;
        }
        start = slash + 1;
    }
}

// Fills `params` when every segment matches; ":name" takes any non-empty segment.
bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path,
             std::map<std::string, std::string>& params) {
    if (pattern.size() != path.size()) {
        return false;
    }
    // Collected apart, so that a mismatch halfway leaves `params` untouched.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i].starts_with(':') && !path[i].empty()) {
            found[pattern[i].substr(1)] = path[i];
        } else if (pattern[i] != path[i]) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

// The scheme must be spelt exactly "Bearer "; anything else gives "", which stands for a missing
// token.
std::string bearerToken(const Request& request) {
    const std::string value = request.header("authorization");
    constexpr std::string_view scheme = "Bearer ";
    return value.starts_with(scheme) ? value.substr(scheme.size()) : std::string();
}

// Rounds down to whole MiB: 5242880 >> 20 is 5.
std::string sizeText(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

Router::Router(SignatureCheck signature, Authenticator authenticator)
    : signature_(std::move(signature)), authenticator_(std::move(authenticator)) {}

void Router::add(std::string method, std::string pattern, Handler handler, RouteOptions options) {
    routes_.push_back({std::move(method), segmentsOf(pattern), std::move(handler), options});
}

const Router::Route* Router::find(const std::string& method, const std::vector<std::string>& path,
                                  std::map<std::string, std::string>& params, bool& pathKnown) const {
    pathKnown = false;
    // The first match in order of registration wins, so a fixed path must be added before a
    // ":name" pattern of the same method that also fits it. A path match with the wrong method
    // only sets pathKnown, and the search goes on, as the right method may be registered later.
    for (const Route& route : routes_) {
        if (!matches(route.segments, path, params)) {
            continue;
        }
        pathKnown = true;
        if (route.method == method) {
            return &route;
        }
    }
    return nullptr;
}

Reply Router::dispatch(Request request) const {
    bool pathKnown = false;
    const Route* route = find(request.method, segmentsOf(request.path), request.params, pathKnown);
    if (route == nullptr) {
        return pathKnown ? Reply::error(405, "请求方法不被允许") : Reply::error(404, "接口不存在");
    }
    if (auto refused = admit(*route, request)) {
        return *refused;
    }
    return run(*route, request);
}

RouteOptions Router::routeOptions(const std::string& method, const std::string& path) const {
    std::map<std::string, std::string> params;
    bool pathKnown = false;
    const Route* route = find(method, segmentsOf(path), params, pathKnown);
    return route != nullptr ? route->options : RouteOptions{};
}

std::vector<RouteEntry> Router::routes() const {
    std::vector<RouteEntry> entries;
    for (const Route& route : routes_) {
        std::string pattern;
        for (std::size_t i = 0; i < route.segments.size(); ++i) {
            pattern += (i == 0 ? "" : "/") + route.segments[i];
        }
        entries.push_back({route.method, std::move(pattern), route.options});
    }
    return entries;
}

Reply Router::bodyTooLarge(std::size_t limit) {
    return Reply::error(413, "请求内容过大，上限为 " + sizeText(limit));
}

// The checks that need no database: they answer before a handler's error handling starts.
std::optional<Reply> Router::admit(const Route& route, const Request& request) const {
    if (route.options.signedRequest) {
        if (auto problem = signature_.problem(request)) {
            return Reply::error(401, *problem);
        }
    }
    // RequestReader already cuts such a body; this holds the limit for a Request built another
    // way.
    if (request.body.size() > route.options.bodyLimit) {
        return bodyTooLarge(route.options.bodyLimit);
    }
    return std::nullopt;
}

std::optional<Reply> Router::authorise(const Route& route, Request& request) const {
    const bool needsLogin = route.options.needsLogin || route.options.needsStaff;
    if (!needsLogin && !route.options.readsLogin) {
        return std::nullopt;
    }
    request.caller = authenticator_(bearerToken(request));
    // With readsLogin alone, a bad token just leaves the caller empty and the handler still runs.
    if (!needsLogin) {
        return std::nullopt;
    }
    if (!request.caller) {
        return Reply::error(401, "请登录");
    }
    if (route.options.needsStaff && !request.caller->isStaff) {
        Reply forbidden = Reply::error(403, "没有权限执行此操作");
        // The other errors made in this class keep HTTP 200 and put the outcome only in `code`.
        forbidden.httpStatus = 403;
        return forbidden;
    }
    return std::nullopt;
}

Reply Router::run(const Route& route, Request& request) const {
    try {
        if (auto refused = authorise(route, request)) {
            return *refused;
        }
        return route.handler(request);
    } catch (const Refusal& refusal) {
        // A Refusal's text goes to the client; what() of other exceptions goes only to stderr.
        return Reply::error(refusal.code(), refusal.what());
    } catch (const std::exception& error) {
        std::cerr << request.method << ' ' << request.path << " failed: " << error.what() << '\n';
        return Reply::error(500, "服务器内部错误");
    }
}

#include "http/router.h"

#include "domain/refusal.h"

#include <iostream>

namespace {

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

std::string bearerToken(const Request& request) {
    const std::string value = request.header("authorization");
    constexpr std::string_view scheme = "Bearer ";
    return value.starts_with(scheme) ? value.substr(scheme.size()) : std::string();
}

std::string sizeText(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

Router::Router(SignatureCheck signature, Authenticator authenticator)
    : signature_(std::move(signature)), authenticator_(std::move(authenticator)) {}

void Router::add(std::string method, std::string pattern, Handler handler, RouteOptions options) {
    routes_.push_back({std::move(method), segmentsOf(pattern), std::move(handler), options});
}

Reply Router::dispatch(Request request) const {
    const auto path = segmentsOf(request.path);
    bool pathKnown = false;
    for (const Route& route : routes_) {
        if (!matches(route.segments, path, request.params)) {
            continue;
        }
        pathKnown = true;
        if (route.method == request.method) {
            if (auto refused = admit(route, request)) {
                return *refused;
            }
            return run(route, request);
        }
    }
    return pathKnown ? Reply::error(405, "请求方法不被允许") : Reply::error(404, "接口不存在");
}

std::optional<Reply> Router::admit(const Route& route, Request& request) const {
    if (route.options.signedRequest) {
        if (auto problem = signature_.problem(request)) {
            return Reply::error(401, *problem);
        }
    }
    if (route.options.needsLogin) {
        request.caller = authenticator_(bearerToken(request));
        if (!request.caller) {
            return Reply::error(401, "请登录");
        }
    }
    if (request.body.size() > route.options.bodyLimit) {
        return Reply::error(413, "请求内容过大，上限为 " + sizeText(route.options.bodyLimit));
    }
    return std::nullopt;
}

Reply Router::run(const Route& route, const Request& request) const {
    try {
        return route.handler(request);
    } catch (const Refusal& refusal) {
        return Reply::error(refusal.code(), refusal.what());
    } catch (const std::exception& error) {
        std::cerr << request.method << ' ' << request.path << " failed: " << error.what() << '\n';
        return Reply::error(500, "服务器内部错误");
    }
}

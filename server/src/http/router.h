#pragma once

#include "http/reply.h"
#include "http/request.h"
#include "http/signature_check.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using Handler = std::function<Reply(const Request&)>;
// The caller an access token belongs to, or nothing for a missing, unknown, expired or revoked one.
using Authenticator = std::function<std::optional<Caller>(const std::string& accessToken)>;

struct RouteOptions {
    bool signedRequest = true;  // false only for plain files such as avatars
    bool needsLogin = false;
    bool needsStaff = false;    // implies needsLogin; a logged-in user who is not staff gets HTTP 403
    bool readsLogin = false;    // sets Request::caller when a live token comes, without needing one
    std::size_t bodyLimit = std::size_t{1} << 20;
    // Answered on a thread of its own, never behind the worker queue: the balancer's health check,
    // which a briefly full queue must not fail.
    bool outsideQueue = false;
};

// One entry of the route table as registered: "/api/jizhang/tags/child/:id".
struct RouteEntry {
    std::string method;
    std::string pattern;
    RouteOptions options;
};

// Maps method and path to the handler that answers them, after the checks every API request
// passes: signing, login, body size. Paths may hold ":name" segments, given to the handler in
// Request::params. The api/ folder registers its handlers here; the listener only calls dispatch().
class Router {
public:
    Router(SignatureCheck signature, Authenticator authenticator);

    void add(std::string method, std::string pattern, Handler handler, RouteOptions options = {});

    // Unknown paths answer code 404 and a known path with another method code 405. A Refusal
    // becomes its code and message; any other exception code 500, so a fault in one request
    // (the token check included) never reaches the listener.
    Reply dispatch(Request request) const;

    // The options of the route for this method and path, so that the listener can cut a body
    // past its limit while it arrives and knows where to run it. Unknown routes get the defaults.
    RouteOptions routeOptions(const std::string& method, const std::string& path) const;
    static Reply bodyTooLarge(std::size_t limit);

    // Every route in the order of registration, so that a check can go through all of them.
    std::vector<RouteEntry> routes() const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        Handler handler;
        RouteOptions options;
    };

    const Route* find(const std::string& method, const std::vector<std::string>& path,
                      std::map<std::string, std::string>& params, bool& pathKnown) const;
    std::optional<Reply> admit(const Route& route, const Request& request) const;
    std::optional<Reply> authorise(const Route& route, Request& request) const;
    Reply run(const Route& route, Request& request) const;

    SignatureCheck signature_;
    Authenticator authenticator_;
    std::vector<Route> routes_;
};

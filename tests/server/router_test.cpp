/*
 * Feeds hand-built requests straight to the router, without a socket, and checks the reply it
 * makes of each. A request is matched by method and path, its caller is worked out from the token
 * where the route asks for one, and the handler's result or exception becomes the reply. Each test
 * builds its own router and adds its routes before dispatching, so tests share no routes. Every
 * route switches the signature requirement off, which leaves the signature check itself untested
 * here.
 */
#include "domain/clock.h"
#include "domain/refusal.h"
#include "http/router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// At namespace scope, so it outlives every router built from it, even if the signature check keeps
// only a reference.
const Clock clock;

// Only method, path and body are set. Route parameters and the caller are left for the router to
// fill in during dispatch, and without an authorization header the request is a visitor's.
Request request(std::string method, std::string path, std::string body = {}) {
    Request in;
    in.method = std::move(method);
    in.path = std::move(path);
    in.body = std::move(body);
    return in;
}

Router routerWith(Authenticator authenticator) {
    return Router(SignatureCheck("key", clock), std::move(authenticator));
}

// A router whose routes need no signature, so these cases show the dispatch alone.
Router plainRouter() {
    // This authenticator knows no token, so nobody counts as logged in.
    return routerWith([](const std::string&) { return std::nullopt; });
}

// The trailing underscore is needed because "unsigned" is a keyword. Options not named here keep
// their defaults.
const RouteOptions unsigned_{.signedRequest = false};

} // namespace

TEST(RouterTest, DispatchesToTheHandlerOfMethodAndPathWithItsParameters) {
    Router router = plainRouter();
    router.add("POST", "/echo", [](const Request& in) { return Reply{200, "ok", nlohmann::json::parse(in.body)}; },
               unsigned_);
    router.add("GET", "/settings/:key", [](const Request& in) { return Reply::ok(in.params.at("key")); }, unsigned_);

    // Both sides are compared as parsed JSON, so key order and spacing in the envelope do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(router.dispatch(request("POST", "/echo", R"({"limit":100})")).envelope()),
              (nlohmann::json{{"code", 200}, {"message", "ok"}, {"data", {{"limit", 100}}}}));
    EXPECT_EQ(router.dispatch(request("GET", "/settings/about")).data, "about");
}

TEST(RouterTest, UnknownPathAnswers404AndWrongMethod405) {
    Router router = plainRouter();
    router.add("POST", "/echo", [](const Request&) { return Reply::ok(); }, unsigned_);
    router.add("GET", "/settings/:key", [](const Request&) { return Reply::ok(); }, unsigned_);

    // A path known under another method gives 405, an unknown one 404. A trailing slash makes a
    // different path, and ":key" stands for exactly one non-empty segment: "/settings/" has too
    // few and "/settings/a/b" too many.
    const struct {
        std::string method, path;
        int code;
    } cases[] = {
        {"GET", "/echo", 405}, {"POST", "/echo/", 404}, {"POST", "/", 404}, {"GET", "/settings/", 404},
        {"GET", "/settings/a/b", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        const Reply reply = router.dispatch(request(c.method, c.path));
        EXPECT_EQ(reply.code, c.code);
        EXPECT_FALSE(reply.message.empty());
        EXPECT_TRUE(reply.data.is_null());
    }
}

TEST(RouterTest, RefusalKeepsItsCodeAndOtherFailuresBecome500) {
    Router router = plainRouter();
    // The return type has to be written out: the body only throws, so it would otherwise be
    // deduced as void.
    router.add("POST", "/refused", [](const Request&) -> Reply { throw Refusal(409, "已存在"); }, unsigned_);
    router.add("POST", "/broken", [](const Request& in) { return Reply{200, "ok", nlohmann::json::parse(in.body)}; },
               unsigned_);

    const Reply refused = router.dispatch(request("POST", "/refused"));
    EXPECT_EQ(refused.code, 409);
    EXPECT_EQ(refused.message, "已存在");
    // The handler's JSON parser throws on this body; that exception is not a Refusal, so it ends
    // as a 500.
    const Reply broken = router.dispatch(request("POST", "/broken", "{not json"));
    EXPECT_EQ(broken.code, 500);
    EXPECT_FALSE(broken.message.empty());
}

// Who may call what: visitors are asked to log in, users without the staff flag are forbidden
// staff routes with HTTP 403 and the envelope, and a database fault in the token check is
// answered like any other handler fault.
TEST(RouterTest, LoginAndStaffRequirementsAndFaultsOfTheTokenCheck) {
    // Tokens other than these three, the empty one included, belong to a visitor.
    Router router = routerWith([](const std::string& token) -> std::optional<Caller> {
        if (token == "user") return Caller{7, 1, false};
        if (token == "staff") return Caller{8, 2, true};
        if (token == "broken") throw std::runtime_error("database went away");
        return std::nullopt;
    });
    // The handler dereferences the caller unchecked, which holds only because needsLogin makes the
    // router turn visitors away before the handler runs.
    router.add("GET", "/mine", [](const Request& in) { return Reply::ok(in.caller->userId); },
               {.signedRequest = false, .needsLogin = true});
    // needsStaff is set without needsLogin, yet a visitor must still get 401, not 403.
    router.add("GET", "/console", [](const Request& in) { return Reply::ok(in.caller->userId); },
               {.signedRequest = false, .needsStaff = true});

    // 401 and 500 travel only in the envelope, over HTTP 200; the staff refusal, 403, is also the
    // HTTP status.
    const struct {
        std::string path, token;
        int code, httpStatus;
    } cases[] = {
        {"/mine", "", 401, 200},          {"/mine", "user", 200, 200},      {"/mine", "staff", 200, 200},
        {"/console", "", 401, 200},       {"/console", "user", 403, 403},   {"/console", "staff", 200, 200},
        {"/mine", "broken", 500, 200},    {"/console", "broken", 500, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " as " + c.token);
        Request in = request("GET", c.path);
        // For a visitor the header is still sent, with nothing after "Bearer ".
        in.headers["authorization"] = "Bearer " + c.token;
        const Reply reply = router.dispatch(in);
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.httpStatus, c.httpStatus);
        EXPECT_FALSE(reply.isRaw());
    }
}

TEST(RouterTest, BodyLimitIsTheMatchedRoutesOrTheDefault) {
    Router router = plainRouter();
    router.add("POST", "/small", [](const Request&) { return Reply::ok(); }, {.signedRequest = false, .bodyLimit = 10});
    EXPECT_EQ(router.routeOptions("POST", "/small").bodyLimit, 10u);
    // The limit belongs to method and path together: GET on the same path falls back to the
    // default, as an unknown path does.
    EXPECT_EQ(router.routeOptions("GET", "/small").bodyLimit, RouteOptions{}.bodyLimit);
    EXPECT_EQ(router.routeOptions("POST", "/nosuch").bodyLimit, RouteOptions{}.bodyLimit);
    // Eleven bytes against a limit of ten: dispatch itself refuses the body, before the handler
    // could answer 200.
    EXPECT_EQ(router.dispatch(request("POST", "/small", std::string(11, 'x'))).code, 413);
}

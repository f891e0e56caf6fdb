// The checks every API request passes: signing, routing, body size and shape, and the access log.

#include "server_test_base.h"

#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Refusals also arrive with HTTP status 200 and carry their result in the body's code field, so
// callers check that field. A wrong status is recorded without stopping; a body that is not JSON
// makes parse throw, which fails the test.
json envelopeOf(const HttpResponse& response) {
    EXPECT_EQ(response.status, 200);
    return json::parse(response.body);
}

} // namespace

class ApiHttpTest : public ServerTest {};
LANXI_ON_BOTH_DATABASES(ApiHttpTest);

TEST_P(ApiHttpTest, SigningIsCheckedOnEveryApiRequest) {
    const HttpClient http(server().port());
    // The cases below take the time from entry 0 and the sign from entry 1, so they depend on
    // signedHeaders keeping that order.
    const auto signedNow = signedHeaders();
    const std::string time = signedNow[0].second;
    // A sign is the MD5 of the time text followed by the key. The seconds case drops the last
    // three digits of the time and signs the shortened text again, so the unit is the only thing
    // wrong with it; "12ab" is likewise signed correctly, so its 401 comes from the time itself.
    const struct {
        std::string name;
        HttpHeaders headers;
        int code;
    } cases[] = {
        {"signed now", signedNow, 200},
        {"signed 290 s ago", signedHeaders(-290s), 200},
        {"no headers", {}, 401},
        {"time only", {{"time", time}}, 401},
        {"sign only", {{"sign", signedNow[1].second}}, 401},
        {"stale by 301 s", signedHeaders(-301s), 401},
        {"ahead by 301 s", signedHeaders(301s), 401},
        {"seconds instead of milliseconds", {{"time", time.substr(0, time.size() - 3)},
                                             {"sign", md5Hex(time.substr(0, time.size() - 3) + devSignKey())}}, 401},
        {"another key", signedHeaders(0s, "not-the-key"), 401},
        {"sign of another time", {{"time", time}, {"sign", md5Hex("1" + time + devSignKey())}}, 401},
        {"a short sign", {{"time", time}, {"sign", "abc"}}, 401},
        {"time not a number", {{"time", "12ab"}, {"sign", md5Hex("12ab" + devSignKey())}}, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = envelopeOf(http.get("/api/system/notice/query", c.headers));
        EXPECT_CODE(reply, c.code);
        if (c.code == 401) {
            EXPECT_FALSE(reply.at("message").get<std::string>().empty());
            EXPECT_TRUE(reply.at("data").is_null());
        }
    }
}

TEST_P(ApiHttpTest, UnknownRoutesAndWrongMethodsAnswerTheirCodes) {
    EXPECT_CODE(api().get("/no/such/route"), 404);
    EXPECT_CODE(api().get("/system/settings/"), 404);
    // A path that exists under another method answers 405 rather than 404.
    EXPECT_CODE(api().get("/auth/login"), 405);
    EXPECT_CODE(api().post("/usercenter/profile"), 405);
    // Routes live under the prefix only.
    const HttpClient http(server().port());
    // The plain client adds no prefix, and the headers are signed so that the 404 can only come
    // from routing and not from the signing check.
    EXPECT_EQ(envelopeOf(http.get("/system/notice/query", signedHeaders())).at("code"), 404);
}

TEST_P(ApiHttpTest, BadBodiesGetClearCodesAndTheServerCarriesOn) {
    login("13800138000");
    // These 200,000 bytes stay well under 1 MiB, so the body gets past the size check and is
    // refused for its nesting, with 400 and not 413.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // In the last row the 1,048,576 letters alone fill 1 MiB, and the 15 bytes of JSON around them
    // push the body over it.
    const struct {
        std::string name, body;
        int code;
        std::string messagePart;
    } cases[] = {
        {"not JSON", "{nickname:", 400, "JSON"},
        {"a JSON array", R"(["nickname"])", 400, "JSON"},
        {"deeply nested arrays", nested, 400, "JSON"},
        {"field missing", R"({"nick":"x"})", 400, "nickname"},
        {"field of the wrong type", R"({"nickname":12})", 400, "nickname"},
        {"field null", R"({"nickname":null})", 400, "nickname"},
        {"over 1 MiB", R"({"nickname":")" + std::string(1 << 20, 'a') + R"("})", 413, "1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sends the text as it stands, since several of these bodies could not be built as JSON
        // values.
        const json reply = envelopeOf(api().send("POST", "/usercenter/update/info", c.body, "application/json"));
        EXPECT_CODE(reply, c.code);
        EXPECT_NE(reply.at("message").get<std::string>().find(c.messagePart), std::string::npos) << reply.dump();
    }
    // A normal request after all the bad ones shows that the server survived them, the deep
    // nesting included.
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
}

TEST_P(ApiHttpTest, BodiesFarBeyondEveryLimitAreCutOffWithoutHarm) {
    const HttpClient http(server().port());
    auto headers = signedHeaders();
    headers.emplace_back("Content-Type", "application/json");
    // The request is refused before the body is read: the refusal, a reset or no reply are all fine.
    try {
        // 6 << 20 is 6,291,456 bytes, six times the 1 MiB at which the API answers 413.
        const auto response = http.request("POST", "/api/auth/login", std::string(6 << 20, ' '), headers);
        // Reached only if a reply came through. JSON exceptions do not derive from
        // std::runtime_error, so a garbled reply still fails the test instead of passing as a
        // reset.
        EXPECT_EQ(json::parse(response.body).at("code"), 413) << response.body;
    } catch (const std::runtime_error&) {
    }
    EXPECT_CODE(api().get("/system/notice/query"), 200);
}

TEST_P(ApiHttpTest, AccessLogHasOneLinePerRequestWithoutSecrets) {
    const auto tokens = login("13800138001");
    // The order matters: the password has to be set before the login that uses it. Between them
    // these requests carry the phone number, the password and the refresh token that must stay out
    // of the log.
    api().post("/usercenter/reset/password", {{"password", "secret-pass-1"}, {"password_two", "secret-pass-1"}});
    api().post("/auth/login", {{"mobile", "13800138001"}, {"method", "0"}, {"password", "secret-pass-1"}});
    api().send("POST", "/auth/token/refresh", tokens.at("refresh_token"), "text/plain");

    // The access log is written in batches a few milliseconds apart.
    const std::string lastLine = "access POST /api/auth/token/refresh 200 code=200 ";
    // Waits for the line of the last request sent, for up to 200 × 10 ms, about two seconds.
    // Running out of tries is no failure here; the checks below then report the missing line with
    // the log.
    for (int tries = 0; tries < 200 && server().process().standardError().find(lastLine) == std::string::npos;
         ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string log = server().process().standardError();
    for (const char* line : {"access POST /api/system/sms/send 200 code=200 ",
                                   "access POST /api/auth/web/login 200 code=200 ",
                                   "access POST /api/usercenter/reset/password 200 code=200 ",
                                   "access POST /api/auth/login 200 code=200 ",
                                   "access POST /api/auth/token/refresh 200 code=200 "}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    }
    const std::string code = latestSmsCode(server().dataDir(), "13800138001").value();
    for (const std::string& secret : {std::string("13800138001"), code, std::string("secret-pass-1"),
                                     tokens.at("access_token").get<std::string>(),
                                     tokens.at("refresh_token").get<std::string>()}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " leaked into:\n" << log;
    }
}

TEST_P(ApiHttpTest, PrefixIsAnOption) {
    server().restart({"--api-prefix", "/v2"});
    ApiClient v2(server().port(), "/v2");
    EXPECT_CODE(v2.get("/system/notice/query"), 200);
    // A client with the default prefix now gets 404, so the option replaces the old prefix instead
    // of adding a second one.
    EXPECT_CODE(ApiClient(server().port()).get("/system/notice/query"), 404);
}

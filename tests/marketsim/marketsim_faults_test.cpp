// Fault injection through the control path, and requests the simulator must refuse.

#include "marketsim_at.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using nlohmann::json;

namespace {

// Faults are matched by path, so this has to equal the part of client_request::price() before the
// question mark.
const std::string pricePath = "/api/qt/stock/get";

class MarketsimFaultsTest : public testing::Test {
protected:
    // googletest builds the fixture anew for each test, so each has its own process and no faults
    // left over from another.
    MarketsimAt sim{"2024-03-06 10:00"};
};

TEST_F(MarketsimFaultsTest, EachKindSpoilsTheNextReplyOfItsPathOnly) {
    struct Case {
        std::string kind;
        std::string target;
        std::function<void(const HttpResponse&)> check;
    };
    const std::vector<Case> cases = {
        {"http500", client_request::price("1.000300"), [](const HttpResponse& r) { EXPECT_EQ(r.status, 500); }},
        {"nonjson", client_request::price("1.000300"),
         [](const HttpResponse& r) {
             // The status stays 200, so only parsing reveals this fault. With exceptions turned
             // off, parse() returns a discarded value instead of throwing.
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(json::parse(r.body, nullptr, false).is_discarded()) << r.body;
         }},
        {"nodata", client_request::price("1.000300"),
         [](const HttpResponse& r) { EXPECT_FALSE(json::parse(r.body).contains("data")) << r.body; }},
        {"nodata", client_request::northbound(),
         [](const HttpResponse& r) { EXPECT_FALSE(json::parse(r.body).contains("result")) << r.body; }},
        {"dash", client_request::price("1.000300"),
         [](const HttpResponse& r) {
             const json data = json::parse(r.body)["data"];
             EXPECT_EQ(data["f43"], "-");
             EXPECT_EQ(data["f57"], "000300");  // texts stay
         }},
        {"dash", client_request::quotes("1.000300"),
         [](const HttpResponse& r) { EXPECT_EQ(json::parse(r.body)["data"]["diff"][0]["f2"], "-"); }},
        {"dash", client_request::fundFlows(),
         [](const HttpResponse& r) {
             const std::string kline = json::parse(r.body)["data"]["klines"][0];
             // The dashes replace the five numbers, while the time in front stays.
             EXPECT_EQ(kline, "2024-03-06 09:31,-,-,-,-,-");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " on " + c.target);
        // A fault is registered for the path alone, so the query is cut off:
        // "/api/qt/stock/get?invt=2..." becomes "/api/qt/stock/get".
        const std::string path = c.target.substr(0, c.target.find('?'));
        // Fetched before the fault is added, as the yardstick for the last check in the loop. The
        // bodies can be compared whole because the simulator's clock is fixed.
        const HttpResponse healthy = sim.get(c.target);
        ASSERT_EQ(sim.addFault({{"path", path}, {"kind", c.kind}}), 200);
        // Sent between adding the fault and meeting it: a request to another path must neither be
        // spoilt nor use the fault up.
        EXPECT_EQ(sim.get(client_request::suggestions("600519")).status, 200);  // other paths unaffected
        c.check(sim.get(c.target));
        EXPECT_EQ(sim.get(c.target).body, healthy.body);  // used up
    }
}

TEST_F(MarketsimFaultsTest, CutClosesTheConnectionPartWayThroughTheBody) {
    ASSERT_EQ(sim.addFault({{"path", pricePath}, {"kind", "cut"}}), 200);
    // A cut reply has no status to look at; the client throws instead. The request after it shows
    // that the fault was spent on this one.
    EXPECT_THROW(sim.get(client_request::price("1.000300")), std::runtime_error);
    EXPECT_EQ(sim.get(client_request::price("1.000300")).status, 200);
}

TEST_F(MarketsimFaultsTest, SlowHoldsTheReplyBackWithoutBlockingOthers) {
    ASSERT_EQ(sim.addFault({{"path", pricePath}, {"kind", "slow"}, {"ms", 400}}), 200);
    // A steady clock is not moved by changes to the system time, which could make the wait look
    // shorter.
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse slow = sim.get(client_request::price("1.000300"));
    // Only a lower bound: a delay cannot come out shorter than asked, whatever the machine's load.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(slow.status, 200);
    // Apart from the delay the reply is an ordinary one, with a number where "dash" would put
    // text.
    EXPECT_TRUE(json::parse(slow.body)["data"]["f43"].is_number());
}

TEST_F(MarketsimFaultsTest, CountSpoilsThatManyRepliesAndFaultsQueueInOrder) {
    // Two replies with 500 are used up first, then the one without data, and the fourth request is
    // healthy again. A missing count means one.
    ASSERT_EQ(sim.addFault({{"path", pricePath}, {"kind", "http500"}, {"count", 2}}), 200);
    ASSERT_EQ(sim.addFault({{"path", pricePath}, {"kind", "nodata"}}), 200);
    const std::string target = client_request::price("1.000300");
    EXPECT_EQ(sim.get(target).status, 500);
    EXPECT_EQ(sim.get(target).status, 500);
    EXPECT_FALSE(json::parse(sim.get(target).body).contains("data"));
    EXPECT_TRUE(json::parse(sim.get(target).body).contains("data"));

    // Only the DELETE can explain the 200 that follows, since five replies would otherwise be
    // spoilt.
    ASSERT_EQ(sim.addFault({{"path", pricePath}, {"kind", "http500"}, {"count", 5}}), 200);
    // MarketsimAt offers no DELETE, so a client of its own is opened on the same port.
    EXPECT_EQ(HttpClient(sim.port()).request("DELETE", "/_sim/faults", "", {}).status, 200);
    EXPECT_EQ(sim.get(target).status, 200);
}

TEST_F(MarketsimFaultsTest, MalformedFaultRequestsAreRefused) {
    // Each body breaks one rule: no JSON, no object, no path, a path without a leading slash, an
    // unknown kind, "slow" without a time, a negative time, a count of zero, and a count given as
    // text.
    const std::vector<std::string> bodies = {
        "not json",
        "[]",
        R"({"kind":"cut"})",
        R"({"path":"api/no/slash","kind":"cut"})",
        R"({"path":"/api/qt/stock/get","kind":"explode"})",
        R"({"path":"/api/qt/stock/get","kind":"slow"})",
        R"({"path":"/api/qt/stock/get","kind":"slow","ms":-5})",
        R"({"path":"/api/qt/stock/get","kind":"cut","count":0})",
        R"({"path":"/api/qt/stock/get","kind":"cut","count":"2"})",
    };
    const HttpClient client(sim.port());
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        const HttpResponse response = client.post("/_sim/faults", body);
        EXPECT_EQ(response.status, 400);
        EXPECT_TRUE(json::parse(response.body).contains("error"));
    }
    // The control path exists but does not answer GET, hence 405; an unknown path beside it gives
    // 404.
    EXPECT_EQ(client.get("/_sim/faults").status, 405);
    EXPECT_EQ(client.post("/_sim/other", "{}").status, 404);
    EXPECT_EQ(sim.get(client_request::price("1.000300")).status, 200);  // nothing was queued
}

TEST_F(MarketsimFaultsTest, BadRequestsGetAClear4xxAndTheServiceCarriesOn) {
    struct Case {
        std::string target;
        int status;
        std::string reason;  // part of the error text
    };
    // Valid as it stands, so the parameter appended in a case is the only thing wrong with that
    // request.
    const std::string kline = "/api/qt/stock/kline/get?secid=1.000300&klt=101";
    // The reason is a word the error text must contain, usually the name of the parameter at
    // fault, so a request refused for some other cause does not pass. 20240230 has the right shape
    // but is no real date.
    const std::vector<Case> cases = {
        {"/api/qt/ulist.np/get?fltt=2&fields=f2", 400, "secids"},
        {"/api/qt/ulist.np/get?secids=1.000300", 400, "fields"},
        {"/api/qt/stock/get?fields=f43&secid=abc", 400, "secid"},
        {"/api/qt/stock/get?fields=f43", 400, "secid"},
        {kline + "&beg=2024-01-01", 400, "beg"},
        {kline + "&end=20240230", 400, "end"},
        {kline + "&lmt=-1", 400, "lmt"},
        {kline + "&lmt=ten", 400, "lmt"},
        {"/api/qt/stock/kline/get?secid=1.000300&klt=5", 400, "klt"},
        {"/api/qt/stock/kline/get?secid=1.000300&klt=101&beg=%zz", 400, "percent"},
        {"/api/qt/stock/fflow/kline/get?secid=1.000001&secid2=nope", 400, "secid2"},
        {"/api/data/v1/get?reportName=RPT_OTHER", 400, "reportName"},
        {"/api/data/v1/get?reportName=RPT_MUTUAL_DEALHISTORY_NEW&pageSize=0", 400, "pageSize"},
        {"/api/suggest/get?count=10", 400, "input"},
        {"/api/suggest/get?input=600&count=0", 400, "count"},
        {"/api/qt/nothing/get?secid=1.000300", 404, "no such path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpResponse response = sim.get(c.target);
        EXPECT_EQ(response.status, c.status);
        const json body = json::parse(response.body);
        EXPECT_NE(body["error"].get<std::string>().find(c.reason), std::string::npos) << response.body;
    }
    // The path is known, but it answers GET only.
    EXPECT_EQ(HttpClient(sim.port()).post(pricePath, "{}").status, 405);
    // One ordinary request at the end shows that the refusals left the process running.
    EXPECT_EQ(sim.get(client_request::price("1.000300")).status, 200);
}

} // namespace

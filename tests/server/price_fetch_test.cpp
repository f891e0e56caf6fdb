// The index price job against the real simulator: every index's closes back to 2010, fetched with
// the desktop client's request texts; a failed fetch, of each kind the simulator can spoil a reply
// with, leaves its security's stored closes as they were, and the next run fills it in.

#include "price_fetch_fixture.h"

#include <map>
#include <regex>

namespace {

using nlohmann::json;

bool endedOk(const std::string& line) {
    return line.find(" ok: ") != std::string::npos && line.ends_with(", 0 failures");
}

TEST_P(PriceFetchTest, FetchesEveryIndexBackTo2010WithTheClientsRequests) {
    importIndices(0, 3);
    const auto server = startServer();
    EXPECT_TRUE(endedOk(awaitRunEnd(*server, 1))) << server->standardError();

    // The same text as the desktop client's daily-kline request, in stretches the service answers whole.
    static const std::regex request(
        R"(/api/qt/stock/kline/get\?secid=(\d+\.\w+)&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4)"
        R"(&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61)"
        R"(&klt=101&fqt=1&beg=(\d{8})&end=(\d{8})&lmt=1000&_=\d{13})");
    std::set<std::string> fromTheStart;
    for (const auto& sent : serverRequests()) {
        const std::string target = sent.at("target");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(target, parts, request)) << target;
        EXPECT_EQ(sent.at("userAgent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                        "Gecko) Chrome/123.0.0.0 Safari/537.36");
        if (parts[2] == "20100101") {
            fromTheStart.insert(parts[1]);
        }
    }
    const auto fetched = requestedSecurities();
    EXPECT_EQ(fromTheStart, fetched);
    const auto indices = securityIds();
    ASSERT_EQ(indices.size(), 3u);
    for (const std::string& secid : indices) {
        EXPECT_TRUE(fetched.contains(secid)) << secid;
    }
    for (const std::string& secid : fetched) {
        const auto stored = storedCloses(secid);
        ASSERT_FALSE(stored.empty()) << secid;
        EXPECT_TRUE(stored.front().date.starts_with("2010-01-0")) << stored.front().date;
        expectSameCloses(stored, simulatorCloses(secid), secid);
    }
}

TEST_P(PriceFetchTest, AFailedFetchLeavesItsSecurityAsItWasAndTheNextRunFillsItIn) {
    const json faults[] = {
        {{"kind", "http500"}}, {{"kind", "nonjson"}}, {{"kind", "nodata"}},
        {{"kind", "dash"}},    {{"kind", "cut"}},     {{"kind", "slow"}, {"ms", 9000}},  // past the 8 s deadline
    };
    std::set<std::string> known;
    int round = 0;
    for (const json& fault : faults) {
        SCOPED_TRACE(fault.dump());
        // Fresh indices each round, whose first security has nothing stored before.
        importIndices(3 * round++, 3);
        for (const std::string& secid : securityIds()) {
            known.insert(secid);
        }
        std::map<std::string, std::vector<DailyClose>> before;
        for (const std::string& secid : known) {
            before[secid] = storedCloses(secid);
        }
        forgetRequests();
        // The first request's reply arrives; the second one's is spoilt, be it a second stretch
        // of a new security or the request of the next.
        queueFaults({{{"kind", "slow"}, {"ms", 1}}, fault});
        {
            const auto server = startServer();
            const std::string line = awaitRunEnd(*server, 1);
            EXPECT_NE(line.find(" failed: "), std::string::npos) << server->standardError();
            EXPECT_NE(line.find(", 1 failures"), std::string::npos) << server->standardError();
        }
        const JobRunRecord failedRun = runs().front();
        EXPECT_EQ(failedRun.result, "failed");
        EXPECT_EQ(failedRun.failures, 1);
        const std::string failed = failedRun.error.substr(0, failedRun.error.find(':'));
        for (const std::string& secid : requestedSecurities()) {
            known.insert(secid);
            expectSameCloses(storedCloses(secid), secid == failed ? before[secid] : simulatorCloses(secid), secid);
        }
        EXPECT_TRUE(known.contains(failed)) << failedRun.error;

        const auto restarted = startServer();
        EXPECT_TRUE(endedOk(awaitRunEnd(*restarted, 1))) << restarted->standardError();
        for (const std::string& secid : requestedSecurities()) {
            expectSameCloses(storedCloses(secid), simulatorCloses(secid), secid);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, PriceFetchTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

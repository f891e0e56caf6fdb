// The index price job against the real simulator: every index's closes back to 2010, fetched with
// the desktop client's request texts; a failed fetch, of each kind the simulator can spoil a reply
// with, stores nothing of its security, and the next run fills it in.

#include "price_fetch_fixture.h"

#include <regex>
#include <set>

namespace {

using nlohmann::json;

TEST_P(PriceFetchTest, FetchesEveryIndexBackTo2010WithTheClientsRequests) {
    importIndices(0, 3);
    const auto server = startServer();
    EXPECT_NE(awaitRunEnd(*server, 1).find(" ok: 3 items, 0 failures"), std::string::npos) << server->standardError();

    // The same text as the desktop client's daily-kline request, in stretches the service answers whole.
    static const std::regex request(
        R"(/api/qt/stock/kline/get\?secid=(\d+\.\w+)&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4)"
        R"(&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61)"
        R"(&klt=101&fqt=1&beg=(\d{8})&end=(\d{8})&lmt=1000&_=\d{13})");
    const json requests = json::parse(simulator().get("/_sim/requests").body).at("requests");
    std::set<std::string> firstStretches;
    for (const auto& sent : requests) {
        const std::string target = sent.at("target");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(target, parts, request)) << target;
        EXPECT_EQ(sent.at("userAgent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                        "Gecko) Chrome/123.0.0.0 Safari/537.36");
        if (parts[2] == "20100101") {
            firstStretches.insert(parts[1]);
        }
    }
    const auto secids = securityIds();
    ASSERT_EQ(secids.size(), 3u);
    EXPECT_EQ(firstStretches, std::set<std::string>(secids.begin(), secids.end()));

    for (const std::string& secid : secids) {
        const auto stored = storedCloses(secid);
        ASSERT_FALSE(stored.empty()) << secid;
        EXPECT_TRUE(stored.front().date.starts_with("2010-01-0")) << stored.front().date;
        expectSameCloses(stored, simulatorCloses(secid), secid);
    }
}

TEST_P(PriceFetchTest, AFailedFetchStoresNothingOfItsSecurityAndTheNextRunFillsItIn) {
    const json faults[] = {
        {{"kind", "http500"}}, {{"kind", "nonjson"}}, {{"kind", "nodata"}},
        {{"kind", "dash"}},    {{"kind", "cut"}},     {{"kind", "slow"}, {"ms", 9000}},  // past the 8 s deadline
    };
    int round = 0;
    for (const json& fault : faults) {
        SCOPED_TRACE(fault.dump());
        // Fresh securities each round, so that nothing stored before hides a loss.
        importIndices(3 * round++, 3);
        // The first security's first stretch arrives; its second is spoilt.
        queueFaults({{{"kind", "slow"}, {"ms", 1}}, fault});
        {
            const auto server = startServer();
            EXPECT_NE(awaitRunEnd(*server, 1).find(" failed: 2 items, 1 failures"), std::string::npos)
                << server->standardError();
        }
        const auto secids = securityIds();
        int empty = 0;
        for (const std::string& secid : secids) {
            const auto stored = storedCloses(secid);
            if (stored.empty()) {
                ++empty;
            } else {
                expectSameCloses(stored, simulatorCloses(secid), secid);
            }
        }
        EXPECT_EQ(empty, 1);
        EXPECT_EQ(runs().front().result, "failed");
        EXPECT_EQ(runs().front().failures, 1);
        EXPECT_FALSE(runs().front().error.empty());

        const auto restarted = startServer();
        EXPECT_NE(awaitRunEnd(*restarted, 1).find(" ok: 3 items, 0 failures"), std::string::npos)
            << restarted->standardError();
        for (const std::string& secid : secids) {
            expectSameCloses(storedCloses(secid), simulatorCloses(secid), secid);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, PriceFetchTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

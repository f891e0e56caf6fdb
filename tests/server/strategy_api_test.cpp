// The strategy endpoints over HTTP on both databases: the list, the detail with what the strategy
// job stored (and the empty forms before it ran), refusals of unknown ids; and the job after the
// price job against the real simulator, with the securities strategies hold beside the universe.

#include "outside_sql.h"
#include "price_fetch_fixture.h"
#include "server_test_base.h"

#include "domain/calendar_date.h"
#include "strategy/registry.h"

#include <chrono>
#include <regex>
#include <set>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Waits until a price run of `server`, which the strategies follow, has ended, and no run of the
// strategy job on its own is going on.
void awaitStrategiesAfterPrices(ChildProcess& server) {
    static const std::regex pricesEnded(R"(job index-prices: run \d+ (ok|failed))");
    static const std::regex started(R"(job strategies: run \d+ started)");
    static const std::regex ended(R"(job strategies: run \d+ (ok|failed))");
    const auto count = [](const std::string& log, const std::regex& line) {
        return std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator());
    };
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = server.standardError();
        if (count(log, pricesEnded) > 0 && count(log, started) == count(log, ended)) {
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "no end of a price run in the server's log:\n" << server.standardError();
}

std::vector<std::pair<std::string, double>> positions(const json& list) {
    std::vector<std::pair<std::string, double>> out;
    for (const json& position : list) {
        out.emplace_back(position.at("bdinfo").at("name"), position.at("weight"));
    }
    return out;
}

using Positions = std::vector<std::pair<std::string, double>>;

class StrategyApiTest : public ServerTest {
protected:
    // Starts the server again with a market that refuses every fetch, so that only the closes a
    // test stores are there, and waits for the strategy run that follows its price run.
    void restartWithoutMarket() {
        server().restart({"--market-history-origin", "http://127.0.0.1:1"});
        restarted_ = std::make_unique<ApiClient>(server().port());
        awaitStrategiesAfterPrices(server().process());
    }

    // Stores Friday closes from `first` on as the price job would, with a new version.
    void storeWeekly(const std::string& secid, const std::string& first, const std::vector<double>& closes) {
        std::string sql = "INSERT INTO index_prices (secid, trade_date, close) VALUES ";
        for (std::size_t i = 0; i < closes.size(); ++i) {
            const auto day = *parseIsoDate(first) + std::chrono::days{7 * i};
            sql += (i == 0 ? "('" : ", ('") + secid + "', '" + isoDate(day) + "', " + std::to_string(closes[i]) + ")";
        }
        executeOutside(server().databaseUrl(), sql);
        executeOutside(server().databaseUrl(), "INSERT INTO index_price_versions (secid, version) VALUES ('" + secid +
                                                   "', 1) ON CONFLICT (secid) DO UPDATE SET version = "
                                                   "index_price_versions.version + 1");
    }

    json detail(const std::string& id) { return restarted_->get("/touzi/celue/get/" + id); }

    std::unique_ptr<ApiClient> restarted_;  // the client of the server restarted last
};

TEST_P(StrategyApiTest, ListIsThePagedEnvelopeOfTheStrategies) {
    const json all = api().post("/touzi/celue/query", {{"limit", 100}});
    ASSERT_CODE(all, 200);
    EXPECT_EQ(all.at("has_next"), false);
    std::vector<std::string> names;
    for (const json& row : all.at("data")) {
        names.push_back(row.at("name"));
        EXPECT_GT(row.at("mark").get<std::string>().size(), 60u) << row.dump();
        EXPECT_CODE(api().get("/touzi/celue/get/" + std::to_string(row.at("id").get<long long>())), 200);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"大小盘轮动", "行业动量轮动", "股债平衡", "全球配置"}));

    const json first = api().post("/touzi/celue/query", {{"limit", 2}});
    EXPECT_EQ(first.at("data").size(), 2u);
    EXPECT_EQ(first.at("has_next"), true);
    for (const json& body : {json{{"limit", 0}}, json{{"limit", 101}}, json{{"limit", "2"}}, json::array()}) {
        SCOPED_TRACE(body.dump());
        EXPECT_CODE(api().post("/touzi/celue/query", body), 400);
    }
}

TEST_P(StrategyApiTest, UnknownOrMalformedIdsAreNotFound) {
    for (const char* id : {"9", "0", "-1", "abc", "1x", "99999999999999999999"}) {
        SCOPED_TRACE(id);
        const json reply = api().get(std::string("/touzi/celue/get/") + id);
        EXPECT_CODE(reply, 404);
        EXPECT_EQ(reply.at("message"), "策略不存在");
    }
}

TEST_P(StrategyApiTest, DetailShowsWhatTheJobStoredAfterThePricesChanged) {
    restartWithoutMarket();
    executeOutside(server().databaseUrl(), "DELETE FROM index_prices");
    executeOutside(server().databaseUrl(), "DELETE FROM strategy_results");
    // Before a run has stored anything: the strategy with empty holdings and chart.
    const json empty = detail("3");
    ASSERT_CODE(empty, 200);
    EXPECT_EQ(empty.at("data").at("info").at("name"), "股债平衡");
    EXPECT_EQ(empty.at("data").at("exchange_info"), json::parse(R"({"target": [], "change_sign": [], "day": ""})"));
    EXPECT_EQ(empty.at("data").at("yeji_data").at("chart_data").at("huice_dates"), json::array());

    // Fridays from 2014-12-26: the large caps rise 20 % in the second week of 2015, bonds stay.
    storeWeekly("1.000300", "2014-12-26", {90, 100, 120, 120, 120, 120, 120});
    storeWeekly("1.511260", "2014-12-26", {50, 100, 100, 100, 100, 100, 100});
    // A request does not compute: nothing shows until the job has run.
    EXPECT_EQ(detail("3").at("data").at("exchange_info").at("day"), "");

    restartWithoutMarket();
    const json reply = detail("3");
    ASSERT_CODE(reply, 200);
    const json& data = reply.at("data");
    EXPECT_EQ(data.at("info").at("name"), "股债平衡");
    EXPECT_FALSE(data.at("info").at("mark").get<std::string>().empty());
    const json& exchange = data.at("exchange_info");
    EXPECT_EQ(exchange.at("day"), "2015-02-06");
    EXPECT_EQ(positions(exchange.at("target")), (Positions{{"沪深300", 50}, {"十年国债", 50}}));
    EXPECT_EQ(positions(exchange.at("change_sign")), (Positions{{"沪深300", -4.55}, {"十年国债", 4.55}}));
    EXPECT_EQ(exchange.at("target").at(1).at("bdinfo").at("code"), "H11077");
    // Shown as received: a whole percent without a decimal point.
    EXPECT_EQ(exchange.at("target").at(0).at("weight").dump(), "50");
    const json& chart = data.at("yeji_data");
    EXPECT_EQ(chart.at("chart_data").at("huice_values").at("columns"), json::parse(R"(["本策略", "沪深300"])"));
    const json& dates = chart.at("chart_data").at("huice_dates");
    ASSERT_EQ(dates.size(), 6u);
    EXPECT_EQ(dates.front(), "2015-01-02");
    EXPECT_EQ(chart.at("chart_data").at("huice_values").at("data").at(5), json::parse("[0.1, 0.2]"));
    EXPECT_EQ(chart.at("huice_stat").size(), 2u);

    // 中证500 has no closes, so the size rotation has nothing to show yet.
    EXPECT_EQ(detail("1").at("data").at("exchange_info").at("day"), "");
}

LANXI_ON_BOTH_DATABASES(StrategyApiTest);

class StrategyJobTest : public PriceFetchTest {};

// The universe here is four sector indices: the price job fetches the securities the other
// strategies hold besides them, and the strategy job runs once they are stored.
TEST_P(StrategyJobTest, PricesOfEveryStrategyInputAreFetchedAndResultsFollow) {
    importIndices(8, 4);
    const auto server = startServer();
    EXPECT_NE(awaitRunEnd(*server, 1).find(" ok: "), std::string::npos) << server->standardError();
    awaitStrategiesAfterPrices(*server);
    for (const std::string& secid : strategySecurityIds()) {
        const auto stored = storedCloses(secid);
        ASSERT_FALSE(stored.empty()) << secid;
        EXPECT_TRUE(stored.front().date.starts_with("2010-01-0")) << secid << " " << stored.front().date;
    }

    ApiClient api(server->port());
    std::set<std::string> sectors;
    const json universe = api.get("/touzi/zhishu/simple_list");
    for (const json& index : universe.at("data")) {
        sectors.insert(index.at("name").get<std::string>());
    }
    for (const char* id : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(id);
        const json data = api.get(std::string("/touzi/celue/get/") + id).at("data");
        const json& exchange = data.at("exchange_info");
        EXPECT_FALSE(exchange.at("day").get<std::string>().empty());
        double total = 0;
        for (const auto& [name, weight] : positions(exchange.at("target"))) {
            total += weight;
            if (std::string(id) == "2") {
                EXPECT_TRUE(sectors.contains(name)) << name;
            }
        }
        EXPECT_DOUBLE_EQ(total, 100);
        const json& dates = data.at("yeji_data").at("chart_data").at("huice_dates");
        ASSERT_GT(dates.size(), 500u);
        EXPECT_TRUE(dates.front().get<std::string>().starts_with("2015-01")) << dates.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Db, StrategyJobTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

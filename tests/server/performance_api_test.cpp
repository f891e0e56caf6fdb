// Account performance over HTTP on both databases: the benchmark list, and the chart of weekly
// snapshots (stored in the server's database by the test) for one account or merged ones in two
// currencies, time- or money-weighted, beside benchmarks, with its refusals; and the demo user's
// year of snapshots.

#include "jizhang_fixture.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "jobs/account_snapshot_job.h"
#include "seed/demo_user.h"
#include "store/fx_rate_store.h"
#include "store/index_price_store.h"
#include "store/snapshot_store.h"
#include "store/transfer_store.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using nlohmann::json;

constexpr const char* chartPath = "/jizhang/performance/chart";

Money money(const char* text) {
    return *Money::parse(text);
}

std::vector<double> column(const json& reply, std::size_t index) {
    std::vector<double> values;
    for (const json& row : reply.at("data").at("chart_data").at("huice_values").at("data")) {
        values.push_back(row.at(index).get<double>());
    }
    return values;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "row " << i;
    }
}

bool emptyForm(const json& reply) {
    const json& data = reply.at("data");
    return data.at("chart_data").at("huice_dates").empty() && data.at("chart_data").at("huice_values").at("columns").empty() &&
           data.at("huice_stat").empty();
}

class PerformanceApiTest : public JizhangTest {
protected:
    void SetUp() override {
        JizhangTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        database_ = std::make_unique<Database>(server().databaseUrl(), 1);
        awaitStartupSnapshots();
    }

    // A new database has missed the snapshot job's last Saturday, so the server runs it as it
    // starts; a run after the test entered its accounts would add a snapshot of today to them.
    void awaitStartupSnapshots() {
        const auto ended = [&] {
            return database_->run([](Session& session) {
                long long runs = 0;
                const std::string job = AccountSnapshotJob::name;
                session.sql() << "SELECT COUNT(*) FROM job_runs WHERE job_name = :n AND ended_at > 0", soci::use(job),
                    soci::into(runs);
                return runs > 0;
            });
        };
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ended()) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the start-up run of the snapshot job never ended";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::int64_t userId() { return api().get("/usercenter/profile").at("data").at("id").get<std::int64_t>(); }

    // Four Saturdays of January 2024. The yuan account gains 10% a week, with 100 paid in on the
    // third; the dollar account stays at 100 USD while the dollar rises from 7.2 to 8 on the 15th.
    void storeFourWeeks() {
        yuan_ = addAccount("人民币", "1000", "CNY");
        dollar_ = addAccount("美元", "100", "USD");
        const auto snapshot = [](std::int64_t account, const char* date, const char* currency, const char* value,
                                 const char* in) {
            return AccountSnapshot{account, date, currency, money(value), money(in), Money()};
        };
        SnapshotStore snapshots(*database_);
        snapshots.put(userId(),
                      {snapshot(yuan_, "2024-01-06", "CNY", "1000", "1000"), snapshot(yuan_, "2024-01-13", "CNY", "1100", "0"),
                       snapshot(yuan_, "2024-01-20", "CNY", "1320", "100"), snapshot(yuan_, "2024-01-27", "CNY", "1452", "0"),
                       snapshot(dollar_, "2024-01-06", "USD", "100", "100"), snapshot(dollar_, "2024-01-13", "USD", "100", "0"),
                       snapshot(dollar_, "2024-01-20", "USD", "100", "0"), snapshot(dollar_, "2024-01-27", "USD", "100", "0")},
                      0);
        FxRateStore(*database_).store("2024-01-15", "USD", money("8"));
    }

    // Friday closes of 沪深300 (bdid 1) and 创业板指 (bdid 2) of the demo universe in the same weeks.
    void storeBenchmarkCloses() {
        IndexPriceStore prices(*database_);
        prices.storeCloses("1.000300", {{"2024-01-05", 100}, {"2024-01-12", 110}, {"2024-01-19", 99}, {"2024-01-26", 121}});
        prices.storeCloses("0.399006", {{"2024-01-05", 50}, {"2024-01-12", 50}, {"2024-01-19", 60}, {"2024-01-26", 45}});
    }

    json chart(const json& accountIds, const std::string& rateType, json begin = nullptr, json end = nullptr,
               json bdids = json::array()) {
        return api().post(chartPath, {{"begin_date", std::move(begin)},
                                      {"end_date", std::move(end)},
                                      {"base_bdids", std::move(bdids)},
                                      {"account_ids", accountIds},
                                      {"rate_type", rateType}});
    }

    std::unique_ptr<Database> database_;
    std::int64_t yuan_ = 0;
    std::int64_t dollar_ = 0;
};

TEST_P(PerformanceApiTest, BaselistOffersTheBenchmarksInOrderWithHs300Ticked) {
    const json reply = api().get("/jizhang/performance/get_baselist");
    ASSERT_CODE(reply, 200);
    std::vector<std::string> names;
    for (const json& row : reply.at("data")) {
        names.push_back(row.at("name"));
        EXPECT_EQ(row.at("checked"), names.size() == 1) << row.dump();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"沪深300", "上证指数", "中证500", "创业板指", "中证1000", "恒生指数",
                                               "标普500", "纳斯达克100", "10年期国债", "上海金"}));
    EXPECT_EQ(reply.at("data").at(0).at("bdid"), 1);
    EXPECT_EQ(reply.at("data").at(3).at("bdid"), 2);
}

TEST_P(PerformanceApiTest, OneAccountIsChartedInItsOwnCurrencyTimeOrMoneyWeighted) {
    storeFourWeeks();
    const std::string yuan = std::to_string(yuan_);
    const json twr = chart(json::array({yuan}), "twr");
    ASSERT_CODE(twr, 200);
    EXPECT_EQ(twr.at("data").at("chart_data").at("huice_dates"),
              json::array({"2024-01-06", "2024-01-13", "2024-01-20", "2024-01-27"}));
    EXPECT_EQ(twr.at("data").at("chart_data").at("huice_values").at("columns"), json::array({"我的"}));
    // The 100 paid in is no gain: 10% a week.
    expectNear(column(twr, 0), {0, 0.1, 0.21, 0.331});
    EXPECT_NEAR(twr.at("data").at("huice_stat").at(0).at("Total").get<double>(), 33.1, 1e-9);

    // Modified Dietz to the last date: a gain of 352 over 1000 plus the 100, which counts from the
    // start of its week (the 13th), weighted by the two thirds of the range still to run then.
    const json mwr = chart(json::array({yuan}), "mwr");
    ASSERT_CODE(mwr, 200);
    EXPECT_NEAR(column(mwr, 0).back(), 352.0 / (1000 + 100.0 * 2 / 3), 1e-6);

    // The dollar account alone stays in dollars: the dollar's rise is no return of it.
    expectNear(column(chart(json::array({std::to_string(dollar_)}), "twr"), 0), {0, 0, 0, 0});
}

TEST_P(PerformanceApiTest, MergedAccountsAreAddedUpInYuanAtEachDatesRate) {
    storeFourWeeks();
    const json merged = chart(json::array({std::to_string(yuan_), std::to_string(dollar_)}), "twr");
    ASSERT_CODE(merged, 200);
    // 1720 = 1000 + 100 × 7.2, then 1820 = 1100 + 720; from the 20th the dollars count at 8.
    const std::vector<double> mine = column(merged, 0);
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_NEAR(mine[1], 1820.0 / 1720 - 1, 1e-6);
    EXPECT_NEAR(mine[3], 1820.0 / 1720 * (2120.0 / 1920) * (2252.0 / 2120) - 1, 1e-6);
    // The order of the ids does not matter.
    EXPECT_EQ(chart(json::array({std::to_string(dollar_), std::to_string(yuan_)}), "twr"), merged);
}

TEST_P(PerformanceApiTest, RangeEndsCutTheSnapshotsAndOneSnapshotGivesTheEmptyForm) {
    storeFourWeeks();
    const json ids = json::array({std::to_string(yuan_)});
    const json open = chart(ids, "twr");
    EXPECT_EQ(chart(ids, "twr", "", ""), open);
    EXPECT_EQ(api().post(chartPath, {{"account_ids", ids}, {"rate_type", "twr"}}), open) << "absent dates";

    const json cut = chart(ids, "twr", "2024-01-13", "");
    ASSERT_CODE(cut, 200);
    EXPECT_EQ(cut.at("data").at("chart_data").at("huice_dates"), json::array({"2024-01-13", "2024-01-20", "2024-01-27"}));
    expectNear(column(cut, 0), {0, 0.1, 0.21});
    EXPECT_EQ(chart(ids, "twr", "2024-01-10", "2024-01-20").at("data").at("chart_data").at("huice_dates"),
              json::array({"2024-01-13", "2024-01-20"}));

    for (const auto& [begin, end] : {std::pair{"2024-01-27", ""}, std::pair{"", "2024-01-06"}, std::pair{"2025-01-01", ""}}) {
        SCOPED_TRACE(std::string(begin) + ".." + end);
        const json reply = chart(ids, "mwr", begin, end);
        ASSERT_CODE(reply, 200);
        EXPECT_TRUE(emptyForm(reply)) << reply.dump();
    }
}

TEST_P(PerformanceApiTest, BenchmarksFollowMineInTheOrderAskedOnTheSameDates) {
    storeFourWeeks();
    storeBenchmarkCloses();
    const json reply = chart(json::array({std::to_string(yuan_)}), "twr", nullptr, nullptr, json::array({2, 1}));
    ASSERT_CODE(reply, 200);
    const json& data = reply.at("data");
    EXPECT_EQ(data.at("chart_data").at("huice_values").at("columns"), json::array({"我的", "创业板指", "沪深300"}));
    EXPECT_EQ(data.at("chart_data").at("huice_dates"), json::array({"2024-01-06", "2024-01-13", "2024-01-20", "2024-01-27"}));
    expectNear(column(reply, 0), {0, 0.1, 0.21, 0.331});
    expectNear(column(reply, 1), {0, 0, 0.2, -0.1});
    expectNear(column(reply, 2), {0, 0.1, -0.01, 0.21});
    ASSERT_EQ(data.at("huice_stat").size(), 3u);
    EXPECT_EQ(data.at("huice_stat").at(2).at("name"), "沪深300");
}

TEST_P(PerformanceApiTest, MalformedFieldsAreRefused) {
    storeFourWeeks();
    const std::string yuan = std::to_string(yuan_);
    const json valid = {{"begin_date", nullptr}, {"end_date", nullptr}, {"base_bdids", json::array({1})},
                        {"account_ids", json::array({yuan})}, {"rate_type", "twr"}};
    ASSERT_CODE(api().post(chartPath, valid), 200);
    const auto with = [&](const std::string& field, json value) {
        json body = valid;
        body[field] = std::move(value);
        return body;
    };
    json noRateType = valid;
    noRateType.erase("rate_type");
    const json refused[] = {
        with("rate_type", ""),
        with("rate_type", "TWR"),
        with("rate_type", "irr"),
        noRateType,
        with("account_ids", json::array()),
        with("account_ids", nullptr),
        with("account_ids", json::array({yuan_})),
        with("account_ids", yuan),
        with("account_ids", json::array({yuan + "," + std::to_string(dollar_)})),
        with("account_ids", json::array({yuan, yuan})),
        with("account_ids", json::array({"abc"})),
        with("begin_date", "2024-1-6"),
        with("end_date", "2024-02-30"),
        with("base_bdids", json::array({999999})),
        with("base_bdids", json::array({"1"})),
        with("base_bdids", json::array({1, 1})),
        with("base_bdids", json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})),
    };
    for (const json& body : refused) {
        EXPECT_CODE(api().post(chartPath, body), 400) << body.dump();
    }

    useToken("");
    EXPECT_CODE(api().post(chartPath, valid), 401);
    EXPECT_CODE(api().get("/jizhang/performance/get_baselist"), 401);
}

// The demo user of a --dev server has snapshots of each account from its opening to the latest
// Saturday before today (and today's, when the server's start caught up the job's run), ending at
// what the account is worth now, whose flows hold the opening and every transfer once.
TEST_P(PerformanceApiTest, DemoUserHasAYearOfWeeklySnapshotsMatchingItsTransfers) {
    login(demoTelephone);
    const auto yesterday = localDate(Clock().now()) - std::chrono::days{1};
    const std::string lastSaturday = isoDate(yesterday - (std::chrono::weekday(yesterday) - std::chrono::Saturday));
    const json accounts = api().get("/jizhang/accounts");
    for (const json& account : accounts.at("data")) {
        const std::int64_t id = account.at("id");
        SCOPED_TRACE(id);
        const std::string currency = account.at("init_currency");
        const json reply = chart(json::array({std::to_string(id)}), "twr", nullptr, nullptr, json::array({1}));
        ASSERT_CODE(reply, 200);
        const json& dates = reply.at("data").at("chart_data").at("huice_dates");
        EXPECT_GE(dates.size(), 46u) << "the weeks since the opening";
        EXPECT_GE(dates.back().get<std::string>(), lastSaturday);

        const std::vector<AccountSnapshot> snapshots = SnapshotStore(*database_).inRange(1, {id}, "", "");
        ASSERT_GE(snapshots.size(), 48u);
        ASSERT_LE(snapshots.size(), 54u);
        Money net;
        for (const AccountSnapshot& snapshot : snapshots) {
            EXPECT_EQ(snapshot.currency, currency);
            EXPECT_TRUE(snapshot.netAssets.isPositive());
            net += snapshot.inflow - snapshot.outflow;
        }
        Money expected = *Money::parse(account.at("init_amount").get<std::string>());
        for (const TransferFlow& transfer : TransferStore(*database_).flowsOf(1)) {
            if (transfer.accountId == id) {
                expected += transfer.changeType == 1 ? transfer.amount : -transfer.amount;
            }
        }
        EXPECT_EQ(net.exact(), expected.exact()) << "every transfer once, in the account's own currency";
        // The path starts from what was paid in before its first week, so that the chart's return
        // and the account's profit start from the same money.
        EXPECT_EQ(snapshots.front().netAssets, snapshots.front().inflow - snapshots.front().outflow);
        const json summary = api().get("/jizhang/accounts/get/" + std::to_string(id));
        EXPECT_EQ(snapshots.back().netAssets.text(2), summary.at("data").at("jzc"));
    }
}

LANXI_ON_BOTH_DATABASES(PerformanceApiTest);

} // namespace

// Exchange rates: the store's rates by date, and the FX job against the real simulator, run in
// this process and as the server runs it at start-up.

#include "price_fetch_fixture.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "jobs/fx_rate_job.h"
#include "market/market_client.h"
#include "options/server_options.h"
#include "store/fx_rate_store.h"

#include <chrono>
#include <regex>
#include <thread>

namespace {

using nlohmann::json;
using Rates = std::map<std::string, Money>;

// This path serves three ends: simulatorPrice asks it for a quote, queueFault ties its faults to
// it, and the batching test counts the logged targets that start with it. That test's regex spells
// the path out again, so the two must change together.
constexpr const char* quotePath = "/api/qt/ulist.np/get";

// The parse result is dereferenced unchecked, so the text must be a valid amount. Only literals
// are passed here; prices that come from a reply are tested with has_value() instead.
Money money(const char* text) {
    return *Money::parse(text);
}

std::string today() {
    return isoDate(localDate(Clock().now()));
}

// The day is taken off before the date becomes text, so the first of a month gives the last day of
// the month before.
std::string yesterday() {
    return isoDate(localDate(Clock().now()) - std::chrono::days{1});
}

// What the store answers for a date before any stored rate. The start-up test at the end tells
// stored rates from these by their figures, 7.2 and 0.92.
const Rates seededDefault{{"CNY", money("1")}, {"USD", money("7.2")}, {"HKD", money("0.92")}};

// With equal sizes and every expected currency present, neither side can hold one the other lacks.
// Rates are compared by their exact() text, so a rounded digit fails. An ASSERT here ends only
// this helper, and the calling test goes on.
void expectRates(const Rates& actual, const Rates& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [currency, rate] : expected) {
        ASSERT_TRUE(actual.contains(currency)) << currency;
        EXPECT_EQ(actual.at(currency).exact(), rate.exact()) << currency;
    }
}

class FxRateStoreTest : public JobDatabaseTest {};

TEST_P(FxRateStoreTest, RatesInForceOnADateAreTheNewestOnOrBeforeItAndTheDefaultBeforeAny) {
    const auto database = openDatabase();
    FxRateStore rates(*database);
    expectRates(rates.latest(), seededDefault);

    // The two currencies change on different days, so a date can need rows of different ages: on
    // 2024-02-29 the dollar is still that of 10 January, 7.1, while the Hong Kong dollar is that
    // of 1 February, 0.91.
    rates.store("2024-01-10", "USD", money("7.1"));
    // Nine decimals, which must come back unrounded.
    rates.store("2024-03-01", "USD", money("7.123456789"));
    rates.store("2024-02-01", "HKD", money("0.9"));
    rates.store("2024-02-01", "HKD", money("0.91"));  // the same day again replaces

    const struct {
        const char* date;
        Rates expected;
    } cases[] = {
        {"2024-01-09", seededDefault},
        {"2024-01-10", {{"CNY", money("1")}, {"USD", money("7.1")}, {"HKD", money("0.92")}}},
        {"2024-02-29", {{"CNY", money("1")}, {"USD", money("7.1")}, {"HKD", money("0.91")}}},
        {"2024-03-01", {{"CNY", money("1")}, {"USD", money("7.123456789")}, {"HKD", money("0.91")}}},
        {"2030-01-01", {{"CNY", money("1")}, {"USD", money("7.123456789")}, {"HKD", money("0.91")}}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.date);
        expectRates(rates.on(check.date), check.expected);
    }
    // cases[4] is the date of 2030, later than every stored row, so its rates are also the latest.
    // It is picked by position: a case added before it moves the index.
    expectRates(rates.latest(), cases[4].expected);
}

// The FX job in this process, fetching from a real simulator.
class FxRateJobTest : public JobDatabaseTest {
protected:
    // Each step needs the one before: the simulator must listen before the client is given its
    // URL, and the store, the client and the clock must exist before the job that works with them.
    void SetUp() override {
        JobDatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be looked for
        // here before a process is started or a database opened.
        if (IsSkipped()) {
            return;
        }
        // Port 0 lets the system pick a free port, so the address is known only once the simulator
        // listens.
        marketsim_ = std::make_unique<ChildProcess>(marketsimProgram(), std::vector<std::string>{"--listen", "127.0.0.1:0"},
                                                    std::vector<std::string>{}, root());
        simulator_ = std::make_unique<HttpClient>(marketsim_->waitUntilListening());
        database_ = openDatabase();
        rates_ = std::make_unique<FxRateStore>(*database_);
        MarketHosts hosts;
        hosts.quote = hosts.history = hosts.datacenter = hosts.search = marketsim_->baseUrl();
        market_ = std::make_unique<MarketClient>(hosts);
        job_ = std::make_unique<FxRateJob>(*rates_, *market_, clock_);
    }

    // Runs the job on the test's own thread, so what it stored can be read as soon as this
    // returns.
    JobResult runJob() { return job_->run(JobContext{"manual", {}}); }

    // The simulator's latest quote of `secid`, asked for by the test itself.
    std::string simulatorPrice(const std::string& secid) {
        // dump() writes the JSON number as plain decimal text, the form in which the test compares
        // it with Money::exact().
        const json reply = json::parse(simulator_->get(std::string(quotePath) + "?fltt=2&fields=f2&secids=" + secid).body);
        return reply.at("data").at("diff").at(0).at("f2").dump();
    }

    // The fault is taken by value because the path is added to it. One queued fault is used up by
    // one run of the job, so it has to be queued again for each run that should fail.
    void queueFault(json fault) {
        fault["path"] = quotePath;
        ASSERT_EQ(simulator_->post("/_sim/faults", fault.dump()).status, 200);
    }

    // Members are destroyed in reverse order: the job goes first, then the clock, client, store
    // and database it works with, and the simulator process last.
    std::unique_ptr<ChildProcess> marketsim_;
    std::unique_ptr<HttpClient> simulator_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<FxRateStore> rates_;
    std::unique_ptr<MarketClient> market_;
    Clock clock_;
    std::unique_ptr<FxRateJob> job_;
};

TEST_P(FxRateJobTest, StoresBothRatesDatedTodayReplacingAnEarlierRunOfTheSameDay) {
    // What an earlier run today stored, to be replaced.
    rates_->store(today(), "USD", money("1.5"));
    // Both earlier figures lie outside the bounds checked below, 1.5 not above 6 and 2.5 not below
    // 1, so a row that was not replaced cannot pass.
    rates_->store(today(), "HKD", money("2.5"));

    // The simulator's quotes move by the minute: the job's are those of just before or just after.
    const std::string usdBefore = simulatorPrice("133.USDCNH");
    const std::string hkdBefore = simulatorPrice("133.HKDCNH");
    const JobResult result = runJob();
    const std::string usdAfter = simulatorPrice("133.USDCNH");
    const std::string hkdAfter = simulatorPrice("133.HKDCNH");

    EXPECT_TRUE(result.ok()) << result.error;
    // One item for each fetched currency; CNY is not counted.
    EXPECT_EQ(result.items, 2);
    const Rates stored = rates_->on(today());
    const std::string usd = stored.at("USD").exact();
    const std::string hkd = stored.at("HKD").exact();
    // Each currency may match either reading on its own, so one can have the older quote and the
    // other the newer.
    EXPECT_TRUE(usd == usdBefore || usd == usdAfter) << usd << " " << usdBefore << " " << usdAfter;
    EXPECT_TRUE(hkd == hkdBefore || hkd == hkdAfter) << hkd << " " << hkdBefore << " " << hkdAfter;
    EXPECT_GT(stored.at("USD"), money("6")) << "USD/CNH around 7";
    EXPECT_LT(stored.at("HKD"), money("1")) << "HKD/CNH around 0.92";
    expectRates(rates_->latest(), stored);
    // Dated today, not before.
    expectRates(rates_->on(yesterday()), seededDefault);
}

TEST_P(FxRateJobTest, AFailedFetchLeavesTheRatesAsTheyWereAndFailsTheRun) {
    // Stored under today's date, the one the job writes to, so that a failed run which still wrote
    // something would show.
    rates_->store(today(), "USD", money("7.01"));
    rates_->store(today(), "HKD", money("0.901"));
    const Rates before = rates_->latest();
    const json faults[] = {
        {{"kind", "http500"}}, {{"kind", "nonjson"}}, {{"kind", "nodata"}}, {{"kind", "dash"}}, {{"kind", "cut"}},
    };
    for (const json& fault : faults) {
        SCOPED_TRACE(fault.dump());
        queueFault(fault);
        const JobResult result = runJob();
        EXPECT_FALSE(result.ok());
        // A single fault costs both currencies, which is why this is 2 and not 1: the two rates
        // succeed or fail together.
        EXPECT_EQ(result.failures, 2);
        EXPECT_EQ(result.items, 0);
        EXPECT_FALSE(result.error.empty());
        expectRates(rates_->latest(), before);
    }
    // Nothing left queued: the next run stores again.
    EXPECT_TRUE(runJob().ok());
}

TEST_P(FxRateJobTest, LatestPricesAsksInBatchesOfAHundredAndLeavesOutWhatItCannotRead) {
    // 150 Shanghai shares, which the simulator prices by the shape of their code, and an id it
    // does not know.
    std::vector<std::string> secids;
    // Codes 600000 to 600149 make 150 ids and the unknown one makes 151, so batches of a hundred
    // give two requests, of 100 and 51.
    for (int code = 600000; code < 600150; ++code) {
        secids.push_back("1." + std::to_string(code));
    }
    secids.push_back("1.NOSUCH");
    // Empties the simulator's request log, so that the count below covers only the call under
    // test.
    ASSERT_EQ(simulator_->request("DELETE", "/_sim/requests", "", {}).status, 200);

    const auto [prices, refused] = market_->latestPrices(secids);

    int quoteRequests = 0;
    const json log = json::parse(simulator_->get("/_sim/requests").body);
    for (const auto& request : log.at("requests")) {
        const std::string target = request.at("target");
        if (target.starts_with(quotePath)) {
            ++quoteRequests;
            // The regex accepts any list of ids, so the size of the batches is checked by the
            // number of requests and not here.
            static const std::regex form(R"(/api/qt/ulist\.np/get\?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=[^&]+&_=\d{13})");
            EXPECT_TRUE(std::regex_match(target, form)) << target;
        }
    }
    EXPECT_EQ(quoteRequests, 2);
    EXPECT_FALSE(prices.contains("1.NOSUCH"));
    EXPECT_EQ(prices.size(), 150u);
    // An id the simulator does not know is just absent from the prices; it is not reported as
    // refused.
    EXPECT_TRUE(refused.empty());
    for (const auto& [secid, price] : prices) {
        EXPECT_TRUE(Money::parse(price).has_value()) << secid << " " << price;
    }

    // A reply whose figures are all "-" lists no price.
    queueFault({{"kind", "dash"}});
    EXPECT_TRUE(market_->latestPrices({"133.USDCNH", "133.HKDCNH"}).prices.empty());
}

// The server runs the job at start-up with the quote origin it was given.
TEST_P(FxRateJobTest, TheServerStoresTheDaysRatesAtStartUp) {
    // The server gets the fixture's database, so rates_ reads what the server's own job stored.
    // The fixture's job_ is not run in this test.
    ChildProcess server(serverProgram(),
                        {"--dev", "--listen", "127.0.0.1:0", "--data-dir", (root() / "data").string(), "--db",
                         databaseUrl(), "--market-quote-origin", marketsim_->baseUrl(), "--market-history-origin",
                         marketsim_->baseUrl()},
                        {}, root());
    server.waitUntilListening();
    // Matches either outcome, so that a failed run ends the wait at once instead of using up the
    // 60 seconds. Only the check after the loop asks for "ok", and it prints the log if the run
    // failed or did not end in time.
    static const std::regex ended(R"(job fx-rates: run \d+ (ok|failed))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::regex_search(server.standardError(), ended) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string log = server.standardError();
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(job fx-rates: run \d+ ok)"))) << log;
    const Rates stored = rates_->on(today());
    // rates_->on() falls back to the default rates when nothing is stored, so only figures other
    // than the defaults show that the job wrote rows.
    EXPECT_NE(stored.at("USD"), money("7.2"));
    EXPECT_NE(stored.at("HKD"), money("0.92"));
}

} // namespace

// Each TEST_P suite needs an instantiation of its own; googletest reports one without as a
// failure.
INSTANTIATE_TEST_SUITE_P(Db, FxRateStoreTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Db, FxRateJobTest, ::testing::Values("sqlite", "postgresql"));

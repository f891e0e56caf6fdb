// The two asset price jobs and the account totals job, run in this process on a database of both
// kinds and fetching from a real simulator: which securities each job asks for, the batches, the
// simulator's faults leaving a batch's prices as they were, an id the quote host refuses found and
// skipped, stored ids that are none never sent, and the totals stored after a price update.

#include "price_fetch_fixture.h"

#include "domain/clock.h"
#include "jobs/account_total_job.h"
#include "jobs/asset_price_job.h"
#include "market/market_client.h"
#include "options/server_options.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"
#include "store/asset_store.h"
#include "store/fx_rate_store.h"
#include "store/held_securities.h"
#include "store/transfer_store.h"
#include "store/user_store.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

using nlohmann::json;

// Used both to pick quote requests out of the simulator's log and to aim faults at them, so the
// two stay in step.
constexpr const char* quotePath = "/api/qt/ulist.np/get";

// Dereferences the parse result unchecked, so pass only text that is a valid amount.
Money money(const char* text) {
    return *Money::parse(text);
}

// A security as the asset form stores it, with its record's Classify ("" for a record without).
struct Holding {
    // A prefix, a dot and the code, as in "105.AAPL"; hold() derives the asset's code from it.
    std::string secid;
    std::string classify;
    std::string market;
    std::string currency;
};

class AssetPriceJobTest : public JobDatabaseTest {
protected:
    void SetUp() override {
        JobDatabaseTest::SetUp();
        // A skip in the base SetUp ends only that function, so without this check the rest would
        // go on to start a simulator and open a database for a test that will not run.
        if (IsSkipped()) {
            return;
        }
        // Port 0 lets the system pick a free port, so parallel runs do not collide;
        // waitUntilListening then gives the port chosen.
        marketsim_ = std::make_unique<ChildProcess>(marketsimProgram(), std::vector<std::string>{"--listen", "127.0.0.1:0"},
                                                    std::vector<std::string>{}, root());
        simulator_ = std::make_unique<HttpClient>(marketsim_->waitUntilListening());
        database_ = openDatabase();
        users_ = std::make_unique<UserStore>(*database_);
        accounts_ = std::make_unique<AccountStore>(*database_);
        assets_ = std::make_unique<AssetStore>(*database_);
        securities_ = std::make_unique<HeldSecurities>(*database_);
        transfers_ = std::make_unique<TransferStore>(*database_);
        fxRates_ = std::make_unique<FxRateStore>(*database_);
        totals_ = std::make_unique<AccountTotalStore>(*database_);
        figures_ = std::make_unique<AccountFigures>(*assets_, *transfers_, *fxRates_);
        MarketHosts hosts;
        // All four hosts point at the simulator, so no fetch in these tests is aimed at a real
        // market host.
        hosts.quote = hosts.history = hosts.datacenter = hosts.search = marketsim_->baseUrl();
        market_ = std::make_unique<MarketClient>(hosts);
        china_ = std::make_unique<ChinaPriceJob>(*securities_, *market_);
        usa_ = std::make_unique<UsaPriceJob>(*securities_, *market_);
        totalJob_ = std::make_unique<AccountTotalJob>(*accounts_, *figures_, *totals_, clock_);
    }

    std::int64_t addUser(const std::string& telephone) { return users_->findOrCreate(telephone, clock_.now()).id; }

    std::int64_t addAccount(std::int64_t user, const std::string& currency = "CNY") {
        return accounts_->add(user, AccountFields{"账户", money("0"), "2024-01-02", currency, ""}, clock_.now());
    }

    // The default price of 1 serves as the mark of an asset no job has priced yet; the tests
    // compare against "1" to tell written from unwritten.
    std::int64_t hold(std::int64_t user, std::int64_t account, const Holding& security, const char* num = "100",
                      const char* price = "1") {
        AssetFields fields;
        fields.accountId = account;
        fields.name = security.secid;
        // Takes what follows the first dot: "105.AAPL" gives "AAPL". Without a dot, npos + 1 wraps
        // to 0 and the whole id is used.
        fields.sCode = security.secid.substr(security.secid.find('.') + 1);
        fields.num = money(num);
        fields.price = money(price);
        fields.itemType = financialItem;
        fields.currency = security.currency;
        fields.secid = security.secid;
        fields.market = security.market;
        // An empty classify stores a record with no Classify key at all, which is a different case
        // from a key holding empty text.
        fields.financeData = security.classify.empty()
                                 ? "{}"
                                 : json{{"QuoteID", security.secid}, {"Classify", security.classify}}.dump();
        return *assets_->add(user, fields, clock_.now());
    }

    // Every asset's price in these accounts, by asset id.
    std::map<std::int64_t, std::string> prices(std::int64_t user, const std::vector<std::int64_t>& accounts) {
        std::map<std::int64_t, std::string> byId;
        for (const Asset& asset : assets_->inAccounts(user, accounts)) {
            byId[asset.id] = asset.fields.price.exact();
        }
        return byId;
    }

    static JobResult run(const Job& job) { return job.run(JobContext{"manual", {}}); }

    // Call this before the run to be examined, because quoteBatches reads everything logged since
    // the last call. The assertion ends only this function, so the test itself carries on after a
    // failure.
    void forgetRequests() { ASSERT_EQ(simulator_->request("DELETE", "/_sim/requests", "", {}).status, 200); }

    // The ids of each quote request the simulator received since it forgot them, in order.
    std::vector<std::vector<std::string>> quoteBatches() {
        std::vector<std::vector<std::string>> batches;
        const json log = json::parse(simulator_->get("/_sim/requests").body);
        for (const auto& request : log.at("requests")) {
            const std::string target = request.at("target");
            if (!target.starts_with(quotePath)) {
                continue;
            }
            // The 7 is the length of "secids=". The list runs up to the next '&' or, if there is
            // none, to the end of the target, since substr clamps an oversized count.
            // "secids=1.600519,116.00700&x=1" gives two ids.
            const auto from = target.find("secids=") + 7;
            std::stringstream ids(target.substr(from, target.find('&', from) - from));
            batches.emplace_back();
            for (std::string id; std::getline(ids, id, ',');) {
                batches.back().push_back(id);
            }
        }
        return batches;
    }

    // Taken by value because the path is added here. Faults are used up in the order queued, one
    // quote request each unless a count says otherwise, so a test reaches the second request by
    // queueing something for the first.
    void queueFault(json fault) {
        fault["path"] = quotePath;
        ASSERT_EQ(simulator_->post("/_sim/faults", fault.dump()).status, 200);
    }

    // Declared in the order SetUp creates them. Destruction runs backwards, so the jobs go before
    // the stores and client they were built from, and the stores before the database.
    Clock clock_;
    std::unique_ptr<ChildProcess> marketsim_;
    std::unique_ptr<HttpClient> simulator_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<UserStore> users_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<HeldSecurities> securities_;
    std::unique_ptr<TransferStore> transfers_;
    std::unique_ptr<FxRateStore> fxRates_;
    std::unique_ptr<AccountTotalStore> totals_;
    std::unique_ptr<AccountFigures> figures_;
    std::unique_ptr<MarketClient> market_;
    std::unique_ptr<ChinaPriceJob> china_;
    std::unique_ptr<UsaPriceJob> usa_;
    std::unique_ptr<AccountTotalJob> totalJob_;
};

TEST_P(AssetPriceJobTest, EachJobPricesItsOwnMarketsForEveryHolderOnce) {
    const Holding aShare{"1.600519", "AStock", "CN", "CNY"};
    const Holding hkShare{"116.00700", "HK", "HK", "HKD"};
    const Holding listedFund{"1.510300", "Fund", "CN", "CNY"};
    const Holding usShare{"105.AAPL", "UsStock", "US", "USD"};
    const Holding otcFund{"150.960100", "OTCFUND", "CN", "CNY"};
    const Holding usWithoutClassify{"105.NVDA", "", "US", "USD"};
    const std::int64_t first = addUser("13700000001");
    const std::int64_t second = addUser("13700000002");
    const std::int64_t firstAccount = addAccount(first);
    const std::int64_t secondAccount = addAccount(second, "USD");
    std::map<std::string, std::vector<std::int64_t>> assetsOf;  // by security
    for (const Holding& security : {aShare, hkShare, listedFund, usShare, otcFund}) {
        assetsOf[security.secid].push_back(hold(first, firstAccount, security));
    }
    // The same share held by a second user: it must be asked for once, yet both assets must
    // receive the price.
    assetsOf[aShare.secid].push_back(hold(second, secondAccount, aShare));
    assetsOf[usWithoutClassify.secid].push_back(hold(second, secondAccount, usWithoutClassify));
    // An asset with no secid, which neither job may ask for or reprice.
    AssetFields other{firstAccount, "房产", "-", money("1"), money("500"), otherItem, "CNY", "", "", "{}"};
    const std::int64_t house = *assets_->add(first, other, clock_.now());

    const auto priceOf = [&](std::int64_t asset) {
        auto all = prices(first, {firstAccount});
        // merge drops entries whose key is already present, so this relies on asset ids being
        // unique across users.
        all.merge(prices(second, {secondAccount}));
        return all.at(asset);
    };
    // The order of the runs matters. After the China job its own securities are no longer at 1, so
    // only the first run can list the other job's securities as waiting. The asked lists are
    // sorted as text, which puts "1.600519" before "116.00700".
    const struct {
        Job job;
        std::vector<std::string> asked;    // sorted
        std::vector<std::string> waiting;  // the other job's, still at 1
    } runs[] = {
        {china_->job(),
         {listedFund.secid, aShare.secid, hkShare.secid},
         {usShare.secid, otcFund.secid, usWithoutClassify.secid}},
        {usa_->job(), {usShare.secid, usWithoutClassify.secid, otcFund.secid}, {}},
    };
    for (const auto& check : runs) {
        SCOPED_TRACE(check.job.name);
        forgetRequests();
        const JobResult result = run(check.job);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.items, static_cast<std::int64_t>(check.asked.size()));
        // Compares the whole request log: exactly one batch, holding each id once and in sorted
        // order, however many users hold it.
        EXPECT_EQ(quoteBatches(), std::vector<std::vector<std::string>>{check.asked});
        for (const std::string& secid : check.asked) {
            // The first holder's price is the reference for the other holders, so the test does
            // not depend on what the simulator quotes, only on its being positive and not 1.
            const std::string price = priceOf(assetsOf[secid].front());
            EXPECT_NE(price, "1") << secid;
            EXPECT_GT(money(price.c_str()), money("0")) << secid;
            for (const std::int64_t asset : assetsOf[secid]) {
                EXPECT_EQ(priceOf(asset), price) << secid << ": every holder's asset alike";
            }
        }
        for (const std::string& secid : check.waiting) {
            EXPECT_EQ(priceOf(assetsOf[secid].front()), "1") << secid;
        }
        EXPECT_EQ(priceOf(house), "500");
    }
}

// 150 A shares: two batches, 1.600000–1.600099 and 1.600100–1.600149.
TEST_P(AssetPriceJobTest, AFaultyBatchKeepsItsPricesAndTheOtherBatchIsStillWritten) {
    const std::int64_t user = addUser("13700000001");
    const std::int64_t account = addAccount(user);
    std::vector<std::int64_t> firstBatch;
    std::vector<std::int64_t> secondBatch;
    for (int code = 600000; code < 600150; ++code) {
        const std::int64_t asset = hold(user, account, {"1." + std::to_string(code), "AStock", "CN", "CNY"});
        (code < 600100 ? firstBatch : secondBatch).push_back(asset);
    }
    // Price 1 for each held security, written back before every case; otherwise the batch that
    // succeeded in one case would already look written in the next.
    std::vector<SecurityPrice> ones;
    for (const HeldSecurity& security : securities_->list()) {
        ones.push_back({security.secid, money("1")});
    }
    const auto unchangedIn = [&](const std::vector<std::int64_t>& batch) {
        const auto all = prices(user, {account});
        return std::count_if(batch.begin(), batch.end(), [&](std::int64_t asset) { return all.at(asset) == "1"; });
    };
    // A delay of 1 ms changes no result but uses up the first request's turn, so the fault queued
    // behind it lands on the second batch.
    const json harmless{{"kind", "slow"}, {"ms", 1}};
    const struct {
        std::vector<json> faults;
        bool firstFails;
    } cases[] = {
        {{{{"kind", "http500"}}}, true},
        {{{{"kind", "nonjson"}}}, true},
        {{{{"kind", "nodata"}}}, true},
        {{{{"kind", "dash"}}}, true},
        {{{{"kind", "cut"}}}, true},
        {{harmless, {{"kind", "http500"}}}, false},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.faults.back().dump() + (check.firstFails ? " on the first batch" : " on the second"));
        securities_->setPrices(ones);
        for (const json& fault : check.faults) {
            queueFault(fault);
        }
        const JobResult result = run(china_->job());
        const auto& failed = check.firstFails ? firstBatch : secondBatch;
        const auto& written = check.firstFails ? secondBatch : firstBatch;
        EXPECT_FALSE(result.ok());
        // Failures and items count securities, not batches: a fault on the first batch gives 100
        // failures and 50 items, one on the second gives 50 and 100.
        EXPECT_EQ(result.failures, static_cast<std::int64_t>(failed.size()));
        EXPECT_EQ(result.items, static_cast<std::int64_t>(written.size()));
        // The error has to name the first id of the batch that failed, which tells the two batches
        // apart.
        EXPECT_NE(result.error.find(check.firstFails ? "1.600000" : "1.600100"), std::string::npos) << result.error;
        EXPECT_EQ(unchangedIn(failed), static_cast<std::ptrdiff_t>(failed.size()));
        EXPECT_EQ(unchangedIn(written), 0);
    }
    // Nothing left queued: the next run writes both.
    securities_->setPrices(ones);
    EXPECT_TRUE(run(china_->job()).ok());
    EXPECT_EQ(unchangedIn(firstBatch) + unchangedIn(secondBatch), 0);
}

// 150 A shares, one of which the quote host refuses, and two ids stored before the asset form
// checked them as it does now. The refused batch is split until the one id is found; every other
// security still gets its price, the run succeeds, and the ids that are none never go out.
TEST_P(AssetPriceJobTest, ARefusedIdIsFoundAndSkippedAndStoredIdsThatAreNoneAreNeverSent) {
    const std::int64_t user = addUser("13700000001");
    const std::int64_t account = addAccount(user);
    std::map<std::string, std::int64_t> assetOf;
    for (int code = 600000; code < 600150; ++code) {
        const std::string secid = "1." + std::to_string(code);
        assetOf[secid] = hold(user, account, {secid, "AStock", "CN", "CNY"});
    }
    // One id has a trailing dash; the other holds a line break followed by text shaped like a
    // job's log line. Both begin like a valid id, so checking only the start would let them
    // through.
    const std::vector<std::string> stored{"1.600519-", "1.600519\r\njob china-prices: run 7 ok"};
    for (const std::string& secid : stored) {
        assetOf[secid] = hold(user, account, {secid, "AStock", "CN", "CNY"});
    }
    const std::string refused = "1.600042";
    // The refusal is tied to the id, so batches without it are answered normally. It has to last
    // through every split, and 1000 is far more than the 16 requests expected.
    queueFault({{"kind", "http400"}, {"secid", refused}, {"count", 1000}});
    forgetRequests();

    const JobResult result = run(china_->job());
    EXPECT_TRUE(result.ok()) << result.error;
    // 150 well-formed ids less the refused one are priced; the refused one and the two malformed
    // ones make the 3 skipped. Skipping is not a failure, so the run still reports ok.
    EXPECT_EQ(result.items, 149);
    EXPECT_EQ(result.skipped, 3);
    for (const std::string& secid : {stored[0], stored[1], refused}) {
        EXPECT_NE(result.skippedNote.find(secid), std::string::npos) << result.skippedNote;
    }
    const auto all = prices(user, {account});
    for (const auto& [secid, asset] : assetOf) {
        const bool unpriced = secid == refused || secid == stored[0] || secid == stored[1];
        // Checks both directions: the three skipped ids are still at 1, and every other asset has
        // moved off it.
        EXPECT_EQ(all.at(asset) == "1", unpriced) << secid;
    }
    const auto batches = quoteBatches();
    std::size_t refusedAlone = 0;
    for (const auto& batch : batches) {
        for (const std::string& secid : batch) {
            EXPECT_TRUE(std::find(stored.begin(), stored.end(), secid) == stored.end()) << secid << " was sent";
        }
        // Adds 1 for a batch made up of the refused id alone. The total must be 1, so the id is
        // not asked for again once it has been isolated.
        refusedAlone += batch == std::vector<std::string>{refused};
    }
    EXPECT_EQ(refusedAlone, 1u);
    // Halving 100 ids down to one: a pair of requests on each of 7 levels, beside the first
    // request and the second batch.
    EXPECT_EQ(batches.size(), 1u + 2 * 7 + 1);
}

// An account in yuan holding 100 A shares and 10 US shares, one in dollars holding something whose
// value does not fit, and one without assets.
TEST_P(AssetPriceJobTest, TotalsAreStoredAfterEachPriceRunAndATooLargeAccountIsSkipped) {
    fxRates_->store("2999-01-01", "USD", money("7.2"));  // after any date the FX job could store
    const std::int64_t user = addUser("13700000001");
    const std::int64_t yuan = addAccount(user);
    const std::int64_t huge = addAccount(user, "USD");
    const std::int64_t empty = addAccount(user, "HKD");
    const std::int64_t aShare = hold(user, yuan, {"1.600519", "AStock", "CN", "CNY"}, "100", "10");
    const std::int64_t usShare = hold(user, yuan, {"105.AAPL", "UsStock", "US", "USD"}, "10", "2");
    // Quantity times price comes to almost 10^30, although each factor is a valid amount by
    // itself.
    AssetFields tooMuch{huge, "天文数字", "-", money("999999999999999"), money("999999999999999"), otherItem, "USD",
                        "", "", "{}"};
    assets_->add(user, tooMuch, clock_.now());
    // Gives currency and amount as one text, or "none" if no total is stored, which keeps a
    // missing total distinct from a stored zero.
    const auto storedOf = [&](std::int64_t account) {
        const auto total = totals_->of(account);
        return total ? total->currency + " " + total->netAssets.exact() : std::string("none");
    };
    EXPECT_EQ(storedOf(yuan), "none") << "before any run";

    // A failed price run still brings the totals, from the prices as they were.
    queueFault({{"kind", "http500"}});
    // after() runs the price job first and the totals second, in one job. The result keeps the
    // price job's failures and items, and adds the totals' skipped accounts with a "totals: "
    // prefix.
    JobResult result = run(totalJob_->after(china_->job()));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failures, 1) << "the one security; the account too large is skipped";
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.skippedNote, "totals: 账户 " + std::to_string(huge) + " 金额过大");
    EXPECT_EQ(storedOf(yuan), "CNY 1144") << "100 × 10 + 10 × 2 × 7.2";
    EXPECT_EQ(storedOf(huge), "none");
    // An account without assets still gets a total, zero in its own currency.
    EXPECT_EQ(storedOf(empty), "HKD 0");

    // After a good run, the new prices.
    result = run(totalJob_->after(usa_->job()));
    EXPECT_EQ(result.items, 1) << "securities priced";
    EXPECT_TRUE(result.ok()) << result.error;
    const auto price = prices(user, {yuan});
    // Only the US job has succeeded so far, so the A share still counts at its starting price of
    // 10; reading both prices back keeps the sum right whatever the simulator quotes.
    const Money expected = money("100") * money(price.at(aShare).c_str()) +
                           money("10") * money(price.at(usShare).c_str()) * money("7.2");
    EXPECT_NE(price.at(usShare), "2");
    EXPECT_EQ(storedOf(yuan), "CNY " + expected.rounded(2).exact());

    // By itself: every account of every user, this one skipped.
    const std::int64_t other = addAccount(addUser("13700000002"));
    result = run(totalJob_->job());
    // Counts accounts here, not securities: the yuan one, the empty one and the new one. The note
    // has no "totals: " prefix because no price job ran before it.
    EXPECT_EQ(result.items, 3);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.skippedNote, "账户 " + std::to_string(huge) + " 金额过大");
    EXPECT_EQ(storedOf(other), "CNY 0");

    // A total computed before the stored one (another instance's slower run) leaves it as it is.
    totals_->putAll({{other, {"CNY", money("5"), clock_.now() + 60}}});
    // Carries an earlier time than the row just stored, so its 7 must not replace the 5 even
    // though it is written later.
    totals_->putAll({{other, {"CNY", money("7"), clock_.now()}}});
    EXPECT_EQ(storedOf(other), "CNY 5");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Db, AssetPriceJobTest, ::testing::Values("sqlite", "postgresql"));

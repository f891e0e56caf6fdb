// The demo user a --dev server gives a new database: logged in by SMS like anyone, staff and the
// first user, with two accounts of holdings the simulator prices and a year of transfers.

#include "price_fetch_fixture.h"
#include "server_test_base.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "seed/demo_user.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/tag_store.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using nlohmann::json;

class DemoUserTest : public ServerTest {};

TEST_P(DemoUserTest, LogsInAsStaffUserOneWithTwoAccountsAndAYearOfTransfers) {
    login(demoTelephone);
    const json profile = api().get("/usercenter/profile").at("data");
    EXPECT_EQ(profile.at("id"), 1);
    EXPECT_EQ(profile.at("is_staff"), true);

    const json accounts = api().get("/jizhang/accounts").at("data");
    ASSERT_EQ(accounts.size(), 2u) << accounts.dump();
    EXPECT_EQ(accounts[0].at("init_currency"), "CNY");
    EXPECT_EQ(accounts[1].at("init_currency"), "USD");
    const std::string yuan = std::to_string(accounts[0].at("id").get<long long>());

    const json summary = api().get("/jizhang/accounts/get/" + yuan + "?currency=CNY");
    ASSERT_CODE(summary, 200);
    const Money total = *Money::parse(summary.at("data").at("total").get<std::string>());
    EXPECT_GT(total, Money::whole(3200000)) << "the house and the holdings";
    EXPECT_EQ(summary.at("data").at("zfz"), "1250000.00") << "the loan";

    const json secids = api().get("/jizhang/assets/all_secids/" + yuan + "," +
                                  std::to_string(accounts[1].at("id").get<long long>()));
    EXPECT_EQ(secids.at("data").size(), 12u) << secids.dump();

    // Newest first, 20 a page: the second page reaches back about a year.
    json page = api().post("/jizhang/transfer/query", {{"account_id", yuan}});
    ASSERT_CODE(page, 200);
    ASSERT_EQ(page.at("data").size(), 20u);
    EXPECT_EQ(page.at("has_next"), true);
    const json last = api().post("/jizhang/transfer/query",
                                 {{"account_id", yuan}, {"last_id", page.at("data").back().at("id")}});
    const std::string oldest = last.at("data").back().at("create_time");
    const std::string newest = page.at("data").front().at("create_time");
    const std::string today = isoDate(localDate(Clock().now()));
    EXPECT_LT(newest, today);
    EXPECT_LT(oldest, isoDate(localDate(Clock().now()) - std::chrono::days{300})) << oldest;

    // Started again on the same database, the server adds nothing.
    restartWithClockOffset(std::chrono::seconds(0));
    EXPECT_EQ(api().get("/jizhang/accounts").at("data").size(), 2u);
}

TEST_P(DemoUserTest, AnyOtherUserStartsWithoutAccounts) {
    login("13800138000");
    EXPECT_EQ(api().get("/jizhang/accounts").at("data"), json::array());
    EXPECT_EQ(api().get("/usercenter/profile").at("data").at("is_staff"), false);
}

// Every holding is a security the simulator's search finds under the same suggestion record, so
// that the asset screens show it and price updates reach it.
class DemoHoldingsTest : public JobDatabaseTest {};

TEST_P(DemoHoldingsTest, EveryHoldingIsTheSimulatorsSuggestionRecordInItsMarketsCurrency) {
    const auto database = openDatabase();
    seedDemoUser(*database, Clock().now());
    seedDemoUser(*database, Clock().now());  // a second start adds nothing

    ChildProcess marketsim(marketsimProgram(), {"--listen", "127.0.0.1:0"}, {}, root());
    const HttpClient simulator(marketsim.waitUntilListening());

    const auto accounts = AccountStore(*database).list(1);
    ASSERT_EQ(accounts.size(), 2u);
    const auto assets = AssetStore(*database).inAccounts(1, {accounts[0].id, accounts[1].id});
    ASSERT_EQ(assets.size(), 14u);
    const std::map<std::string, std::string> currencyOfMarket{{"CN", "CNY"}, {"HK", "HKD"}, {"US", "USD"}};
    int liabilities = 0;
    for (const Asset& asset : assets) {
        const AssetFields& fields = asset.fields;
        SCOPED_TRACE(fields.name);
        if (fields.itemType == 0) {
            liabilities += fields.price.isNegative() ? 1 : 0;
            continue;
        }
        const json stored = json::parse(fields.financeData);
        const json found = json::parse(simulator.get("/api/suggest/get?type=14&count=100&input=" + fields.sCode).body);
        const json& records = found.at("QuotationCodeTable").at("Data");
        const auto match = std::find_if(records.begin(), records.end(),
                                        [&](const json& record) { return record.at("QuoteID") == fields.secid; });
        ASSERT_NE(match, records.end()) << found.dump();
        for (const char* key : {"Name", "Code", "QuoteID", "SecurityTypeName", "Classify"}) {
            EXPECT_EQ(stored.at(key), match->at(key)) << key;
        }
        EXPECT_EQ(fields.name, stored.at("Name"));
        EXPECT_EQ(fields.currency, currencyOfMarket.at(fields.market));
        EXPECT_TRUE(fields.price.isPositive());
    }
    EXPECT_EQ(liabilities, 1);
}

// Each root, the user's own "期限" included, groups the holdings into at least two of its children
// and leaves some without any, so that every grouping the tag screens draw has several parts.
TEST_P(DemoHoldingsTest, TagsGroupTheAssetsUnderEveryRoot) {
    const auto database = openDatabase();
    seedDemoUser(*database, Clock().now());
    const auto accounts = AccountStore(*database).list(1);
    const auto assets = AssetStore(*database).inAccounts(1, {accounts[0].id, accounts[1].id});
    const TagStore tags(*database);
    const auto tree = tags.tree(1);
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree.back().root.name, "期限");
    for (const TagTreeRoot& root : tree) {
        SCOPED_TRACE(root.root.name);
        std::set<std::int64_t> childrenUsed;
        int untagged = 0;
        for (const Asset& asset : assets) {
            const std::vector<std::int64_t> carried = tags.tagsOfAsset(1, asset.id).value();
            const auto child = std::find_if(root.children.begin(), root.children.end(), [&](const Tag& tag) {
                return std::find(carried.begin(), carried.end(), tag.id) != carried.end();
            });
            if (child == root.children.end()) {
                ++untagged;
            } else {
                childrenUsed.insert(child->id);
            }
        }
        EXPECT_GE(childrenUsed.size(), 2u);
        EXPECT_GE(untagged, 1);
    }
}

} // namespace

LANXI_ON_BOTH_DATABASES(DemoUserTest);
INSTANTIATE_TEST_SUITE_P(Db, DemoHoldingsTest, ::testing::Values("sqlite", "postgresql"));

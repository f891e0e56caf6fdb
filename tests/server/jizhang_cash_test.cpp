// Cash-aware bookkeeping over HTTP on both databases: an opening amount is the account's cash, and
// an asset's value entering or leaving an account is balanced by that cash or by a transfer, in the
// same transaction as the asset, so that recording a holding is no profit.

#include "jizhang_fixture.h"

namespace {

using nlohmann::json;

// Drives the bookkeeping API over HTTP and checks where an asset's value is booked: against cash,
// as a transfer, or as profit when neither is chosen. The tests open accounts, send asset writes
// with a funding choice where one matters, then read the result back through summary, cashOf and
// transfersOf instead of relying on the reply alone. State lives in the server's database, so the
// steps of a test build on each other and their order matters. loseInsertsInto changes the
// database itself and has to come after any setup whose inserts it would block.
class JizhangCashTest : public JizhangTest {
protected:
    json summary(std::int64_t account) {
        return api().get("/jizhang/accounts/get/" + std::to_string(account)).at("data");
    }

    // The trailing 0 stands for no particular tag; the row counts below rely on getting the
    // account's whole list, its cash row included.
    json assetsOf(std::int64_t account) {
        return api().get("/jizhang/assets/bytag/" + std::to_string(account) + "/0").at("data");
    }

    // The account's "现金" rows as "CUR num price", oldest first.
    std::vector<std::string> cashOf(std::int64_t account) {
        std::vector<std::string> cash;
        for (const json& row : assetsOf(account)) {
            // Both the name and item_type must match, so a security named 现金 would not count.
            // Currency is not filtered, so an unexpected second cash row shows up as an extra
            // element and fails the comparison.
            if (row.at("name") == "现金" && row.at("item_type") == 0) {
                cash.push_back(row.at("currency").get<std::string>() + " " + row.at("num").get<std::string>() + " " +
                               row.at("price").get<std::string>());
            }
        }
        return cash;
    }

    // Sends neither last_id nor dates, so the listing starts at the newest transfer and element 0
    // is the latest one recorded on the latest day.
    json transfersOf(std::int64_t account) {
        return api().post("/jizhang/transfer/query", {{"account_id", std::to_string(account)}}).at("data");
    }

    // The asset is taken by value, so adding the funding key leaves the caller's form unchanged.
    json addFunded(json asset, const std::string& funding) {
        asset["funding"] = funding;
        return api().post("/jizhang/assets/add", asset);
    }

    // Returns the first row of that name, so a test must not hold two assets with the same one. It
    // throws when there is none, so that a wrong setup is not mistaken for a refusal by the
    // server.
    std::int64_t idOf(std::int64_t account, const std::string& name) {
        for (const json& row : assetsOf(account)) {
            if (row.at("name") == name) {
                return row.at("id").get<std::int64_t>();
            }
        }
        throw std::runtime_error("no asset " + name);
    }

    // Makes every insert into `table` fail inside the database, as a write lost midway would.
    void loseInsertsInto(const std::string& table) {
        const std::string trigger = "lose_" + table;
        // The function is shared by the triggers, so OR REPLACE lets a second call for another
        // table succeed. The trigger has no such clause: calling this twice for one table in the
        // same database fails.
        if (GetParam() == "postgresql") {
            executeOutside(server().databaseUrl(),
                           "CREATE OR REPLACE FUNCTION lose_write() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'lost';"
                           " END $$ LANGUAGE plpgsql; CREATE TRIGGER " + trigger + " BEFORE INSERT ON " + table +
                               " FOR EACH ROW EXECUTE FUNCTION lose_write()");
        } else {
            // In SQLite, ABORT undoes only the failing statement and keeps earlier ones of the
            // open transaction. An asset written before the lost insert therefore disappears only
            // if the server rolls back.
            executeOutside(server().databaseUrl(), "CREATE TRIGGER " + trigger + " BEFORE INSERT ON " + table +
                                                       " BEGIN SELECT RAISE(ABORT, 'lost'); END");
        }
    }
};

TEST_P(JizhangCashTest, AnOpeningAmountIsCashInTheAccountsCurrencySoTheAccountOpensAtZero) {
    const std::int64_t yuan = addAccount("人民币户", "100000", "CNY");
    const std::int64_t dollar = addAccount("美元户", "2500.5", "USD");
    const std::int64_t empty = addAccount("空户", "0", "CNY");

    // Opening cash is one row of quantity 1 whose price is the amount. Asset fields come back as
    // entered (2500.5), while the summary figures have two decimals.
    EXPECT_EQ(cashOf(yuan), std::vector<std::string>{"CNY 1 100000"});
    EXPECT_EQ(cashOf(dollar), std::vector<std::string>{"USD 1 2500.5"});
    EXPECT_TRUE(assetsOf(empty).empty());
    const json opened = summary(yuan);
    EXPECT_EQ(opened.at("jzc"), "100000.00");
    EXPECT_EQ(opened.at("shouyi").at("shouyi"), "0.00");
    EXPECT_EQ(summary(dollar).at("shouyi").at("shouyi"), "0.00");
}

// The old form sends no funding: the value counts as profit, as it always did.
TEST_P(JizhangCashTest, EachFundingBalancesANewAssetAsItSays) {
    struct Case {
        const char* funding;  // nullptr: not sent
        // Expected worth, cash plus holding: 84994.45 + 15005.55 = 100000.00 when cash pays,
        // otherwise 100000 + 15005.55 = 115005.55.
        const char* jzc;
        // Expected profit, the worth less what was put in. A transfer raises both sides by
        // 15005.55 and leaves 0.00; with no funding only the worth rises.
        const char* shouyi;
        std::vector<std::string> cash;
        std::size_t transfers;
    };
    // 10 × 1500.555 = 15005.55 leaves the cash of 100000 at 84994.45.
    const Case cases[] = {
        {"cash", "100000.00", "0.00", {"CNY 1 84994.45"}, 0},
        {"transfer", "115005.55", "0.00", {"CNY 1 100000"}, 1},
        {"none", "115005.55", "15005.55", {"CNY 1 100000"}, 0},
        {nullptr, "115005.55", "15005.55", {"CNY 1 100000"}, 0},
    };
    for (const Case& c : cases) {
        const std::string label = c.funding ? c.funding : "absent";
        // A fresh account for each case keeps one case's cash and transfers out of the next.
        const std::int64_t account = addAccount("户" + label, "100000", "CNY");
        json asset = security(std::to_string(account), "1.600519", "AStock", "10", "1500.555");
        // For nullptr the key is left out altogether, because an absent field and the word none
        // are different inputs that must give the same figures.
        if (c.funding) {
            asset["funding"] = c.funding;
        }
        ASSERT_CODE(api().post("/jizhang/assets/add", asset), 200);
        const json data = summary(account);
        EXPECT_EQ(data.at("jzc"), c.jzc) << label;
        EXPECT_EQ(data.at("shouyi").at("shouyi"), c.shouyi) << label;
        EXPECT_EQ(cashOf(account), c.cash) << label;
        const json transfers = transfersOf(account);
        ASSERT_EQ(transfers.size(), c.transfers) << label;
        if (c.transfers > 0) {
            EXPECT_EQ(transfers[0].at("change_type"), 1);
            EXPECT_EQ(transfers[0].at("amount"), "15005.55");
            EXPECT_EQ(transfers[0].at("currency"), "CNY");
        }
    }
}

TEST_P(JizhangCashTest, ShortCashIsRefusedAndNothingIsStored) {
    const std::int64_t account = addAccount("小户", "1000", "CNY");
    struct Case {
        const char* what;
        json asset;
    };
    // 1 × 1000.001 exceeds the 1000 held by only 0.001, so a check on amounts rounded to two
    // decimals would let it pass.
    const Case cases[] = {
        {"more than the cash", security(std::to_string(account), "1.600519", "AStock", "1", "1000.001")},
        // The cash of another currency does not pay.
        {"no cash in its currency", otherAsset(std::to_string(account), "美元存单", "1", "10", "USD")},
    };
    for (const Case& c : cases) {
        const json reply = addFunded(c.asset, "cash");
        EXPECT_CODE(reply, 400) << c.what;
        EXPECT_NE(reply.at("message").get<std::string>().find("账户现金不足"), std::string::npos) << reply.dump();
        EXPECT_EQ(assetsOf(account).size(), 1U) << c.what;
        EXPECT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 1000"}) << c.what;
    }
    // The value of 5 is well within the 1000 held, so these refusals are not about a shortage: a
    // cash row cannot be paid for from cash, and loan is not a known funding.
    EXPECT_CODE(addFunded(otherAsset(std::to_string(account), "现金", "1", "5", "CNY"), "cash"), 400);
    EXPECT_CODE(addFunded(otherAsset(std::to_string(account), "房", "1", "5", "CNY"), "loan"), 400);
    EXPECT_EQ(assetsOf(account).size(), 1U);
}

// Deleting or lowering frees the value, raising takes more: each balanced as the user chose.
TEST_P(JizhangCashTest, DeletesAndQuantityEditsAreBalancedAsChosen) {
    const std::int64_t account = addAccount("交易户", "10000", "CNY");
    // The three purchases cost 4000, 50 and 200, which takes the cash from 10000 to 5750.
    ASSERT_CODE(addFunded(otherAsset(std::to_string(account), "黄金", "10", "400", "CNY"), "cash"), 200);
    ASSERT_CODE(addFunded(otherAsset(std::to_string(account), "白银", "10", "5", "CNY"), "cash"), 200);
    ASSERT_CODE(addFunded(otherAsset(std::to_string(account), "铜", "2", "100", "CNY"), "cash"), 200);
    ASSERT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 5750"});
    const std::string acc = std::to_string(account);
    const std::int64_t gold = idOf(account, "黄金");
    const std::int64_t silver = idOf(account, "白银");
    // The cash row keeps its id while its price changes, so this id still works for the deletes at
    // the end.
    const std::int64_t cash = idOf(account, "现金");

    // Gold lowered to 4 goes back to the cash (+2400), silver raised to 30 comes in as a transfer
    // (+100); the cash row is sent as listed and must not undo the gold's return.
    const json edits = json::array({{{"id", gold}, {"num", "4"}, {"price", "400"}, {"funding", "cash"}},
                                    {{"id", silver}, {"num", "30"}, {"price", "5"}, {"funding", "transfer"}},
                                    {{"id", cash}, {"num", "1"}, {"price", "5750"}}});
    ASSERT_CODE(api().post("/jizhang/assets/save_all/" + acc, edits), 200);
    EXPECT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 8150"});
    // Worth is 8150 cash + 1600 gold + 150 silver + 200 copper = 10100, against 10000 opened and
    // 100 transferred in.
    EXPECT_EQ(summary(account).at("shouyi").at("shouyi"), "0.00");

    // The silver's current 30 × 5 = 150 leaves as a transfer out, change_type 2. It is listed
    // before the 100 that came in with the raise.
    ASSERT_CODE(api().post("/jizhang/assets/del/" + acc + "?funding=transfer", json::array({silver})), 200);
    const json transfers = transfersOf(account);
    ASSERT_EQ(transfers.size(), 2U);
    EXPECT_EQ(transfers[0].at("change_type"), 2);
    EXPECT_EQ(transfers[0].at("amount"), "150");
    // The gold left is 4 × 400 = 1600, so the cash goes from 8150 to 9750.
    ASSERT_CODE(api().post("/jizhang/assets/del/" + acc + "?funding=cash", json::array({gold})), 200);
    EXPECT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 9750"});
    EXPECT_EQ(summary(account).at("shouyi").at("shouyi"), "0.00");

    // Raising beyond the cash is refused with nothing written.
    const std::int64_t copper = idOf(account, "铜");
    // Only the increase has to be paid: 198 × 100 = 19800, against 9750 in cash.
    const json tooMuch = json::array({{{"id", copper}, {"num", "200"}, {"price", "100"}, {"funding", "cash"}}});
    EXPECT_CODE(api().post("/jizhang/assets/save_all/" + acc, tooMuch), 400);
    EXPECT_EQ(assetsOf(account).size(), 2U);
    EXPECT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 9750"});

    // Money coming back to an account without cash in that currency makes its cash.
    ASSERT_CODE(api().post("/jizhang/assets/del/" + acc + "?funding=cash", json::array({cash})), 400);
    // Without a funding the delete is not balanced by anything, so the cash row itself can go. The
    // copper's 2 × 100 then has no row to join and opens a new one of 200.
    ASSERT_CODE(api().post("/jizhang/assets/del/" + acc, json::array({cash})), 200);
    ASSERT_CODE(api().post("/jizhang/assets/del/" + acc + "?funding=cash", json::array({copper})), 200);
    EXPECT_EQ(cashOf(account), std::vector<std::string>{"CNY 1 200"});
}

TEST_P(JizhangCashTest, AWriteLostMidwayStoresNeitherHalf) {
    const std::int64_t account = addAccount("半户", "1000", "CNY");
    // Funding none writes no transfer, and the gold is stored before the trigger exists, so there
    // is an asset whose delete can be tried.
    ASSERT_CODE(addFunded(otherAsset(std::to_string(account), "黄金", "1", "400", "CNY"), "none"), 200);
    loseInsertsInto("transfers");

    EXPECT_NE(addFunded(otherAsset(std::to_string(account), "白银", "1", "5", "CNY"), "transfer").at("code"), 200);
    const std::string del = "/jizhang/assets/del/" + std::to_string(account);
    EXPECT_NE(api().post(del + "?funding=transfer", json::array({idOf(account, "黄金")})).at("code"), 200);
    // The two rows are the opening cash and the gold: the silver was not kept and the gold was not
    // removed.
    EXPECT_EQ(assetsOf(account).size(), 2U);
    EXPECT_TRUE(transfersOf(account).empty());

    // The account and its opening cash are one write too.
    loseInsertsInto("assets");
    // Posted directly because addAccount throws on a refusal. The trigger blocks the cash row, not
    // the account row, so an account left behind would show in the count below.
    EXPECT_NE(api()
                  .post("/jizhang/accounts/add", {{"name", "新户"},
                                                  {"init_amount", "50"},
                                                  {"init_amount_date", "2024-01-02"},
                                                  {"init_currency", "CNY"},
                                                  {"mark", ""}})
                  .at("code"),
              200);
    EXPECT_EQ(api().get("/jizhang/accounts").at("data").size(), 1U);
}

// A TEST_P body runs once per parameter value it is instantiated with; loseInsertsInto reads that
// value through GetParam() to pick its SQL dialect.
LANXI_ON_BOTH_DATABASES(JizhangCashTest);

} // namespace

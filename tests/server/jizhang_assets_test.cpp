// Assets over HTTP on both databases: the entry form's checks and tags, the currency a
// security's market gives, the lists by tag, the bulk edit and delete, the security ids of
// financial assets, and the price update with its keep-the-price and rounding rules.

#include "jizhang_fixture.h"
#include "tag_tree_ids.h"

#include "store/asset_store.h"

namespace {

using nlohmann::json;

// Drives the asset endpoints with forms built by the fixture and judges them by what can be read
// back afterwards: account totals, asset lists and counts of table rows. Several tests walk a
// table of cases, changing one field of a good form at a time and comparing the reply's code and
// message. Refused requests matter as much as accepted ones, so totals, lists or row counts are
// read after them to show that nothing was stored. Totals come converted to a requested currency,
// which lets a test see a stored price or currency without reading the asset itself.
class JizhangAssetsTest : public JizhangTest {
protected:
    // Takes the total from the account's own endpoint as the exact text sent. A reply without data
    // makes at() throw, so a failed request fails the test instead of passing as an empty total.
    std::string total(std::int64_t account, const std::string& currency) {
        return api().get("/jizhang/accounts/get/" + std::to_string(account) + "?currency=" + currency)
            .at("data")
            .at("total");
    }
};

// Takes the form by value, so the shared base form stays as it was and each table row differs from
// it in one field. The key is replaced if present and added if not, which is how tag_ids gets into
// a form.
json with(json form, const std::string& key, const json& value) {
    form[key] = value;
    return form;
}

// All cases post to the same account, so the accepted assets pile up there and the total at the
// end accounts for the whole table. Adding an accepted case with a positive price means changing
// that sum too.
TEST_P(JizhangAssetsTest, ChecksEveryFieldOfTheEntryForm) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::int64_t second = addAccount("另一个", "0", "CNY");
    const std::string id = std::to_string(account);
    const json other = otherAsset(id, "房子", "1", "500", "CNY");
    const json stock = security(id, "1.600028", "AStock", "100", "6.2");
    // Removes only the QuoteID from a copy. A missing key, an empty finance_data object and a
    // malformed id are separate cases that must end in the same message.
    json noQuote = stock;
    noQuote["finance_data"].erase("QuoteID");
    // Copies the good stock form on each call, so only the security id varies and a refusal can
    // come from nothing else.
    const auto quoted = [&](const std::string& quoteId) {
        json form = stock;
        form["finance_data"]["QuoteID"] = quoteId;
        return form;
    };
    const struct {
        json form;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {other, nullptr},
        {stock, nullptr},
        {with(other, "price", "-500"), nullptr},  // a debt
        {with(other, "price", "12.345"), nullptr},
        {with(other, "num", "1"), nullptr},
        {with(other, "account_id", id + "," + std::to_string(second)), "请在单个账户中添加资产"},
        {with(other, "item_type", 2), "资产类型只能是 1（金融资产）或 0（其他资产）"},
        {with(other, "item_type", 4294967297LL), "资产类型只能是 1（金融资产）或 0（其他资产）"},  // 1 in 32 bits
        {with(other, "name", " "), "请输入资产名称"},
        {with(other, "name", std::string(31, 'n')), "资产名称不能超过30个字符"},
        {with(other, "num", ""), "请输入持仓数量"},
        {with(other, "num", "0.99"), "持仓数量必须大于0"},
        {with(other, "num", "0"), "持仓数量必须大于0"},
        {with(other, "num", "-1"), "持仓数量必须大于0"},
        {with(other, "num", "abc"), "持仓数量只能是数字"},
        {with(other, "num", "1.2345"), "持仓数量小数点不能超过3位"},
        {with(other, "price", ""), "请输入资产价格"},
        {with(other, "price", "12a"), "资产价格只能是数字"},
        {with(other, "price", "1e3"), "资产价格不能使用科学计数法"},
        {with(other, "price", "12.3456"), "资产价格小数点不能超过3位"},
        {with(other, "price", 12.5), "字段 price 应为文本"},
        {with(other, "currency", "EUR"), "资产货币只能是 CNY、USD 或 HKD"},
        {with(stock, "price", "6.2345"), nullptr},  // the market's price, kept as 6.235
        {with(stock, "price", "-5"), "金融资产价格必须大于0"},
        {with(stock, "price", "0"), "金融资产价格必须大于0"},
        {noQuote, "证券代码无效"},
        {with(stock, "finance_data", json::object()), "证券代码无效"},
        // Every price run sends the id to the market-data service: only what its search gives.
        {quoted("1.600028-"), "证券代码无效"},
        {quoted("1.600028\n"), "证券代码无效"},
        {quoted("1.600\r\n028"), "证券代码无效"},
        {quoted("9.600519"), "证券代码无效"},
        {quoted("01.600028"), "证券代码无效"},
        {quoted("1."), "证券代码无效"},
        {quoted(".600028"), "证券代码无效"},
        {quoted("1.600028,1.600519"), "证券代码无效"},
        {quoted("1.ABCDEFGHIJKLM"), "证券代码无效"},
        {quoted("1.ABCDEFGHIJKL"), nullptr},  // 12 characters
        {quoted("0.ABC_1"), nullptr},
        {with(stock, "finance_data", "1.600028"), "字段 finance_data 应为对象"},
    };
    // The whole form is printed with a failure because the rows carry no names of their own.
    for (const auto& c : cases) {
        const json reply = api().post("/jizhang/assets/add", c.form);
        if (c.message == nullptr) {
            EXPECT_CODE(reply, 200) << c.form.dump();
        } else {
            EXPECT_CODE(reply, 400) << c.form.dump();
            EXPECT_EQ(reply.at("message"), c.message) << c.form.dump();
        }
    }
    // What was accepted: 500 + 620 + 12.345 + 500 + 623.5 + 620 + 620 (the debt of −500 is apart).
    EXPECT_EQ(total(account, "CNY"), "3495.85");
}

// A body nested a few hundred thousand levels deep fits the size limit; copying or printing it
// would take the server down. Every kind of bookkeeping body refuses it, and the server answers on.
TEST_P(JizhangAssetsTest, RefusesBodiesNestedTooDeep) {
    const std::string id = std::to_string(addAccount("账户", "0", "CNY"));
    // Builds the brackets as plain text: a depth of 2 gives [[]]. The test itself therefore holds
    // no JSON value of that depth.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Stops after a comma with the object still open, so each use must append one or more last
    // fields and the closing brace.
    const std::string other = R"({"account_id":")" + id +
                              R"(","item_type":0,"name":"房子","s_code":"-","num":"1","price":"500","currency":"CNY",)";
    // The depth is hidden in a different place each time: inside finance_data, in the tag list, as
    // the whole body, and in an account id. The tag list with 17 arrays probes just past the
    // limit, while the others go far beyond it.
    const struct {
        std::string path;
        std::string body;
    } cases[] = {
        {"/jizhang/assets/add", other + R"("finance_data":{"a":)" + nested(300000) + "}}"},
        {"/jizhang/assets/add", other + R"("finance_data":{},"tag_ids":)" + nested(17) + "}"},
        {"/jizhang/accounts/del", nested(300000)},
        {"/jizhang/assets/update_all_price/" + id, nested(300000)},
        {"/jizhang/transfer/query", R"({"account_id":)" + nested(300000) + "}"},
    };
    for (const auto& c : cases) {
        // The body goes out as raw text through send rather than as a json value through post.
        // Parsing the answer also shows that the server is still there to give one, case after
        // case.
        const json reply = json::parse(api().send("POST", c.path, c.body, "application/json").body);
        EXPECT_CODE(reply, 400) << c.path;
        EXPECT_EQ(reply.at("message"), "请求内容的 JSON 嵌套过深") << c.path;
    }
    // Sixteen levels, more than any form sends, still pass.
    const std::string deepest = other + R"("finance_data":{"a":)" + nested(15) + "}}";
    // The sixteen levels are the finance_data object and its fifteen arrays, not counting the
    // body's outer object. The tag_ids case above has seventeen arrays on the same count and is
    // refused, so the two pin the limit from both sides.
    EXPECT_CODE(json::parse(api().send("POST", "/jizhang/assets/add", deepest, "application/json").body), 200);
}

// The stored currency is not read directly. A quantity of 100 at price 1 is seen in HKD, where the
// three currencies give three different totals: 100.00, 782.61 and 108.70.
TEST_P(JizhangAssetsTest, ASecurityIsPricedInItsMarketsCurrency) {
    // The expected totals hold only at fixed rates, here 7.2 CNY for a USD and 0.92 CNY for an
    // HKD.
    fixRates();
    const struct {
        const char* quoteId;
        const char* classify;
        const char* inHkd;  // 100 × 1 in the security's currency, seen in HKD
    } cases[] = {
        {"116.00700", "HK", "100.00"},
        {"128.02800", "", "100.00"},          // a Hong Kong market number without a class
        {"105.AAPL", "UsStock", "782.61"},    // 100 USD = 720 CNY = 782.608… HKD
        {"106.KO", "", "782.61"},
        {"1.600028", "AStock", "108.70"},     // 100 CNY = 108.695… HKD
        {"0.399006", "23", "108.70"},
        {"150.960100", "OTCFUND", "108.70"},
    };
    for (const auto& c : cases) {
        // Each case gets an account of its own, so the total is the worth of that one security.
        const std::int64_t account = addAccount(std::string("账户") + c.quoteId, "0", "CNY");
        json form = security(std::to_string(account), c.quoteId, c.classify, "100", "1");
        // If this value were used, the Hong Kong and mainland rows would all come out as 782.61
        // instead of 100.00 and 108.70.
        form["currency"] = "USD";  // ignored for a security
        ASSERT_CODE(api().post("/jizhang/assets/add", form), 200);
        EXPECT_EQ(total(account, "HKD"), c.inHkd) << c.quoteId;
    }
    // An other asset keeps the currency it was given.
    const std::int64_t account = addAccount("其他", "0", "CNY");
    addOtherAsset(account, "美元现金", "1", "100", "USD");
    // 100 × 7.2 = 720. Had the asset taken the account's currency instead of its own, the total
    // would be 100.00.
    EXPECT_EQ(total(account, "CNY"), "720.00");
}

// The two accounts hold four security rows but three different ids, because both own 1.600028. The
// house has no security id and must not appear.
TEST_P(JizhangAssetsTest, ListsEachSecurityOfTheAccountsOnce) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "USD");
    addSecurity(first, "1.600028", "AStock", "100", "6.2");
    addOtherAsset(first, "房子", "1", "500", "CNY");
    addSecurity(first, "105.AAPL", "UsStock", "1", "210");
    addSecurity(second, "1.600028", "AStock", "5", "6.2");
    addSecurity(second, "116.00700", "HK", "1", "300");
    // The path takes one account id or several joined by commas, and the merged form is where
    // duplicates across accounts have to fall away.
    const auto secids = [&](const std::string& ids) { return api().get("/jizhang/assets/all_secids/" + ids).at("data"); };
    EXPECT_EQ(secids(std::to_string(first)), json::parse(R"([{"secid":"1.600028"},{"secid":"105.AAPL"}])"));
    EXPECT_EQ(secids(std::to_string(first) + "," + std::to_string(second)),
              json::parse(R"([{"secid":"1.600028"},{"secid":"105.AAPL"},{"secid":"116.00700"}])"));
    const std::int64_t empty = addAccount("空", "0", "CNY");
    addOtherAsset(empty, "房子", "1", "500", "CNY");
    // An account without securities answers with an empty list, not with an error or a null.
    EXPECT_EQ(secids(std::to_string(empty)), json::array());
}

// A price that can't be used leaves the old one standing, and the request still succeeds. What
// counts is the value after rounding: 0.0004 is above zero but becomes 0.000, so it is dropped
// like a plain 0.
TEST_P(JizhangAssetsTest, APriceUpdateNeverWipesAPriceAndRoundsToThreeDecimals) {
    const struct {
        json sent;
        const char* total;  // 1000 × the price stored afterwards, from 10
    } cases[] = {
        {"", "10000.00"},        // the look-up failed: the price stays
        {"-", "10000.00"},
        {"abc", "10000.00"},
        {"1e3", "10000.00"},
        {"0", "10000.00"},
        {"-3", "10000.00"},
        {"0.0004", "10000.00"},  // rounds to 0
        {nullptr, "10000.00"},
        {12, "10000.00"},        // prices are texts
        {"7", "7000.00"},
        {"12.3454", "12345.00"},
        {"12.3455", "12346.00"},  // half-up to 3 decimals
        {"12.34567", "12346.00"},
    };
    // Every case starts again from a new account with the price at 10, so a price stored by one
    // case can't hide a failure in the next.
    for (const auto& c : cases) {
        const std::int64_t account = addAccount("账户" + c.sent.dump(), "0", "CNY");
        // With a quantity of 1000, one thousandth in the price moves the total by 1.00. That makes
        // the third decimal visible: 12.3454 gives 12345.00 and 12.3455 gives 12346.00.
        addSecurity(account, "1.600028", "AStock", "1000", "10");
        // Worth 0, so the total still shows the stock's price alone while the account also holds
        // an asset without a security id.
        addOtherAsset(account, "房子", "1", "0", "CNY");
        // The second entry names a security the account does not hold. It must neither fail the
        // request nor change the total.
        const json prices = json::array({{{"secid", "1.600028"}, {"price", c.sent}}, {{"secid", "1.600000"}, {"price", "9"}}});
        ASSERT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(account), prices), 200);
        EXPECT_EQ(total(account, "CNY"), c.total) << c.sent.dump();
    }
}

// Both named accounts hold the same two securities, so one price entry has to change a row in each
// of them. The third account holds them as well and shows that the update stays within the
// accounts in the path.
TEST_P(JizhangAssetsTest, APriceUpdateOfMergedAccountsReachesEachOfThem) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "CNY");
    const std::int64_t untouched = addAccount("丙", "0", "CNY");
    for (const std::int64_t account : {first, second, untouched}) {
        addSecurity(account, "1.600028", "AStock", "100", "10");
        addSecurity(account, "0.000001", "AStock", "100", "1");
    }
    // One usable and one empty price travel together: the empty one must keep its old price
    // without stopping the other.
    const json prices = json::array({{{"secid", "1.600028"}, {"price", "11.5"}}, {{"secid", "0.000001"}, {"price", ""}}});
    ASSERT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(first) + "," + std::to_string(second),
                           prices),
                200);
    // 100 × 11.5 + 100 × 1 = 1250. The account left out of the path stays at 100 × 10 + 100 × 1 =
    // 1100.
    EXPECT_EQ(total(first, "CNY"), "1250.00");
    EXPECT_EQ(total(second, "CNY"), "1250.00");
    EXPECT_EQ(total(untouched, "CNY"), "1100.00");
    // A wrong shape is refused, unlike an unusable price: an object in place of the list, an entry
    // without a secid, and a bare text as an entry.
    for (const json& body : {json{{"secid", "1.600028"}}, json::array({{{"price", "1"}}}), json::array({"1.600028"})}) {
        EXPECT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(first), body), 400) << body.dump();
    }
}

// The tags a new asset carries: usable child tags, one per root, written with the asset in one
// transaction.
TEST_P(JizhangAssetsTest, AnAssetComesWithItsTagsOnePerRoot) {
    const auto tags = tagIdsByName(api());
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::string id = std::to_string(account);
    // The private tag has to be created while the other user is logged in, and actAsOwner must
    // follow before the cases run. Otherwise the tag would not be foreign to the user who posts
    // them.
    loginOther();
    const json foreign = api().post("/jizhang/tags/add", {{"name", "私有"}, {"parent_id", tags.at("资产类别")}});
    ASSERT_CODE(foreign, 200);
    const std::int64_t foreignTag = foreign.at("data").at("id");
    actAsOwner();

    const json house = otherAsset(id, "房子", "1", "500", "CNY");
    const std::int64_t stocks = tags.at("资产类别/股票");
    // The root, the foreign tag and the unknown id give different answers, but a foreign tag reads
    // the same as one that does not exist.
    const struct {
        json tagIds;
        int code;
        const char* message;
    } cases[] = {
        {json::array({tags.at("风险/高"), tags.at("市场/A股"), stocks}), 200, "success"},
        {json::array({stocks, tags.at("资产类别/债券")}), 400, "同一类标签只能选择一个"},
        {json::array({tags.at("资产类别")}), 400, "资产只能添加子标签"},
        {json::array({foreignTag}), 404, "标签不存在"},
        {json::array({stocks, foreignTag + 1000}), 404, "标签不存在"},
        {json::array({stocks, stocks}), 400, "编号重复"},
        {json::array({"1"}), 400, "编号应为正整数"},
        {json::object(), 400, "字段 tag_ids 应为列表"},
    };
    for (const auto& c : cases) {
        const json reply = api().post("/jizhang/assets/add", with(house, "tag_ids", c.tagIds));
        EXPECT_CODE(reply, c.code) << c.tagIds.dump();
        EXPECT_EQ(reply.at("message"), c.message) << c.tagIds.dump();
    }
    // Only the first was added, its tags in the tree's order whatever order they were sent in.
    const json rows = api().get("/jizhang/assets/bytag/" + id + "/0").at("data");
    // Must stop the test when the count is wrong, since the next check reads rows[0].
    ASSERT_EQ(rows.size(), 1u);
    // The tags were sent as 高, A股, 股票 and come back in the opposite order, so the reply can't
    // simply echo the request.
    EXPECT_EQ(rows[0].at("tags"), json::parse(R"([{"id":)" + std::to_string(stocks) + R"(,"name":"股票"},{"id":)" +
                                              std::to_string(tags.at("市场/A股")) + R"(,"name":"A股"},{"id":)" +
                                              std::to_string(tags.at("风险/高")) + R"(,"name":"高"}])"));
    const std::int64_t owner = api().get("/usercenter/profile").at("data").at("id");
    // The three links belong to the one accepted asset, so the refused cases left none behind.
    EXPECT_EQ(rowCount("asset_tags", "user_id", owner), 3);

    // A tag that is gone by the time the links are written takes the asset back out with it.
    Database database(server().databaseUrl(), 1);
    const AssetFields fields{account, "车", "-", Money::whole(1), Money::whole(5), otherItem, "CNY", "", "", "{}"};
    // Goes to the store directly, because the endpoint would answer 404 before writing anything.
    // The first tag is usable and the second belongs to another user, so the add has to fail as a
    // whole and return false.
    EXPECT_FALSE(AssetStore(database).add(owner, fields, 0, {stocks, foreignTag}));
    // Still one asset and, below, three links: neither the car nor its link to the usable tag was
    // kept.
    EXPECT_EQ(rowCount("assets", "account_id", account), 1);
    EXPECT_EQ(rowCount("asset_tags", "user_id", owner), 3);
}

// Three assets cover the possibilities: one with tags under two roots, one with a single tag, and
// one with none. An asset in a second account shows that the lists stay within the accounts asked
// for.
TEST_P(JizhangAssetsTest, ListsAnAccountsAssetsByTagAndWithout) {
    const auto tags = tagIdsByName(api());
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::int64_t second = addAccount("另一个", "0", "CNY");
    const std::string id = std::to_string(account);
    json stock = security(id, "1.600028", "AStock", "100", "6.2");
    stock["tag_ids"] = {tags.at("资产类别/股票"), tags.at("市场/A股")};
    const std::int64_t stockId = api().post("/jizhang/assets/add", stock).at("data").at("id");
    // The inner braces make a list of one id, which is the form tag_ids must have even for a
    // single tag.
    const json debt = with(otherAsset(id, "美元贷款", "1000.5", "-2.125", "USD"), "tag_ids", {tags.at("资产类别/债券")});
    const std::int64_t debtId = api().post("/jizhang/assets/add", debt).at("data").at("id");
    const std::int64_t cashId = addOtherAsset(account, "现金", "1", "50", "CNY");
    const std::int64_t elsewhere = addOtherAsset(second, "房子", "1", "500", "CNY");

    // Keeps the ids in the order received, so the comparisons below check the order of a list as
    // well as its content.
    const auto ids = [&](const std::string& path) {
        const json reply = api().get(path);
        EXPECT_CODE(reply, 200) << path;
        std::vector<std::int64_t> found;
        for (const json& row : reply.at("data")) {
            found.push_back(row.at("id"));
        }
        return found;
    };
    using Ids = std::vector<std::int64_t>;
    const std::string byTag = "/jizhang/assets/bytag/" + id + "/";
    // Tag 0 means no filter and lists tagged and untagged assets alike. The extra parentheses
    // around Ids keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(ids(byTag + "0"), (Ids{stockId, debtId, cashId}));
    EXPECT_EQ(ids(byTag + std::to_string(tags.at("资产类别/股票"))), Ids{stockId});
    EXPECT_EQ(ids(byTag + std::to_string(tags.at("市场/A股"))), Ids{stockId});
    EXPECT_EQ(ids(byTag + std::to_string(tags.at("资产类别/债券"))), Ids{debtId});
    EXPECT_EQ(ids(byTag + std::to_string(tags.at("资产类别/现金"))), Ids{});
    // Only the asset with no tag at all is listed. The debt has no 市场 tag but does have one under
    // 资产类别, so it stays out.
    EXPECT_EQ(ids("/jizhang/assets/notag/" + id), Ids{cashId});
    EXPECT_EQ(ids("/jizhang/assets/notag/" + id + "," + std::to_string(second)), (Ids{cashId, elsewhere}));

    // One whole record: quantity and price as the exact texts stored.
    const json rows = api().get(byTag + std::to_string(tags.at("资产类别/债券"))).at("data");
    EXPECT_EQ(rows, json::array({{{"id", debtId},
                                  {"name", "美元贷款"},
                                  {"num", "1000.5"},
                                  {"price", "-2.125"},
                                  {"item_type", 0},
                                  {"currency", "USD"},
                                  {"s_code", "-"},
                                  {"secid", ""},
                                  {"tags", {{{"id", tags.at("资产类别/债券")}, {"name", "债券"}}}}}}));

    // Only child tags and 0 can filter. A root exists, yet it is answered just like a text or a
    // negative number.
    for (const std::string& tag : {std::to_string(tags.at("资产类别")), std::string("x"), std::string("-1")}) {
        const json reply = api().get(byTag + tag);
        EXPECT_CODE(reply, 404) << tag;
        EXPECT_EQ(reply.at("message"), "标签不存在") << tag;
    }
}

// A save is all or nothing. Each bad row sits between two good changes, so a save that wrote rows
// as it checked them would already have changed the house when it met the error.
TEST_P(JizhangAssetsTest, ABulkEditChecksEveryRowBeforeItSavesAny) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::string id = std::to_string(account);
    const std::int64_t house = addOtherAsset(account, "房子", "1", "500", "CNY");
    const std::int64_t car = addOtherAsset(account, "车", "2", "100", "CNY");
    const std::int64_t stock = addSecurity(account, "1.600028", "AStock", "100", "6.2");
    const std::int64_t elsewhere = addOtherAsset(addAccount("另一个", "0", "CNY"), "船", "1", "9", "CNY");
    const std::string path = "/jizhang/assets/save_all/" + id;
    // The list as it stood before the cases. Each refusal is compared with it, and the expected
    // result of the good save is built from it.
    const json before = api().get("/jizhang/assets/bytag/" + id + "/0").at("data");

    const json carRow = {{"id", car}, {"num", "3"}, {"price", "90"}};
    // The message counts rows from 1 and adds the asset's name once the id has led to one. A
    // repeated id therefore names the house, while an id that is no number gives the row number
    // alone.
    const struct {
        json row;  // the second of three rows; the other two are good changes
        int code;
        const char* message;
    } cases[] = {
        {with(carRow, "num", "0.5"), 400, "第2行（车）：持仓数量必须大于0"},
        {with(carRow, "num", "1.2345"), 400, "第2行（车）：持仓数量小数点不能超过3位"},
        {with(carRow, "num", nullptr), 400, "第2行（车）：请输入持仓数量"},
        {with(carRow, "num", 3), 400, "第2行（车）：字段 num 应为文本"},
        {with(carRow, "price", "1.2345"), 400, "第2行（车）：资产价格小数点不能超过3位"},
        {with(carRow, "price", "12.a"), 400, "第2行（车）：资产价格只能是数字"},
        {with(carRow, "price", " "), 400, "第2行（车）：请输入资产价格"},
        {with(carRow, "id", house), 400, "第2行（房子）：资产重复"},
        {with(carRow, "id", "x"), 400, "第2行：资产编号应为正整数"},
        {json::array({car}), 400, "第2行：应为含 id、num、price 的对象"},
        {with(carRow, "id", elsewhere), 404, "资产不存在"},  // the user's, but in another account
    };
    for (const auto& c : cases) {
        // The house row comes first on purpose: the case that sends its id a second time is a
        // duplicate only because of it.
        const json rows = json::array({{{"id", house}, {"num", "2"}, {"price", "400"}}, c.row,
                                       {{"id", stock}, {"num", "300"}, {"price", "6.2"}}});
        const json reply = api().post(path, rows);
        EXPECT_CODE(reply, c.code) << c.row.dump();
        EXPECT_EQ(reply.at("message"), c.message) << c.row.dump();
        EXPECT_EQ(api().get("/jizhang/assets/bytag/" + id + "/0").at("data"), before) << c.row.dump();
    }
    // A single row sent as a bare object is refused even though its fields are good, because the
    // body must be a list.
    EXPECT_CODE(api().post(path, {{"id", house}, {"num", "2"}, {"price", "400"}}), 400);

    // All good: every row is written; a debt's negative price is fine, a security's price is not read.
    ASSERT_CODE(api().post(path, json::array({{{"id", house}, {"num", "2"}, {"price", "400.125"}},
                                              {{"id", car}, {"num", "1"}, {"price", "-20"}},
                                              {{"id", stock}, {"num", "300"}, {"price", "abc"}}})),
                200);
    // The rows come back in the order the assets were added: house, car, stock. The stock's price
    // is left as it was, because the abc sent for it is not read.
    json expected = before;
    expected[0]["num"] = "2";
    expected[0]["price"] = "400.125";
    expected[1]["num"] = "1";
    expected[1]["price"] = "-20";
    expected[2]["num"] = "300";
    EXPECT_EQ(api().get("/jizhang/assets/bytag/" + id + "/0").at("data"), expected);
}

// The page reads a security's price, the price update changes it, and a save sends the old one
// back: the update stands.
TEST_P(JizhangAssetsTest, ABulkEditKeepsAPriceUpdatedSinceItsRead) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::string id = std::to_string(account);
    const std::int64_t stock = addSecurity(account, "1.600028", "AStock", "100", "6.2");
    // Read before the price update, so it holds the old price of 6.2 that the save below sends
    // back.
    const json read = api().get("/jizhang/assets/bytag/" + id + "/0").at("data").at(0);
    ASSERT_CODE(api().post("/jizhang/assets/update_all_price/" + id,
                           json::array({{{"secid", "1.600028"}, {"price", "7.35"}}})),
                200);
    ASSERT_CODE(api().post("/jizhang/assets/save_all/" + id,
                           json::array({{{"id", stock}, {"num", "150"}, {"price", read.at("price")}}})),
                200);
    const json saved = api().get("/jizhang/assets/bytag/" + id + "/0").at("data").at(0);
    EXPECT_EQ(saved.at("num"), "150");
    // The quantity of 150 from the same row was saved, so the row was not skipped: only its old
    // price was ignored.
    EXPECT_EQ(saved.at("price"), "7.35");
}

TEST_P(JizhangAssetsTest, DeletesAssetsWithTheirTagsAllOrNone) {
    const auto tags = tagIdsByName(api());
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::string id = std::to_string(account);
    // Returns the id of the new asset. The explicit get is needed because the lambda's return type
    // is deduced and would otherwise be a json value instead of a number.
    const auto tagged = [&](const char* name, std::vector<std::int64_t> tagIds) {
        const json form = with(otherAsset(id, name, "1", "10", "CNY"), "tag_ids", tagIds);
        return api().post("/jizhang/assets/add", form).at("data").at("id").get<std::int64_t>();
    };
    const std::int64_t house = tagged("房子", {tags.at("资产类别/房产"), tags.at("风险/低")});
    const std::int64_t gold = tagged("黄金", {tags.at("资产类别/商品")});
    const std::int64_t cash = tagged("现金", {});
    // Belongs to the same user but to another account, so it separates the check on the account
    // from the check on the owner.
    const std::int64_t elsewhere = addOtherAsset(addAccount("另一个", "0", "CNY"), "船", "1", "9", "CNY");
    const std::string path = "/jizhang/assets/del/" + id;

    // Each body pairs an asset that could be deleted with one that could not: one from the other
    // account, then an id that is not in use. The good id comes first, so deleting one by one
    // would be noticed.
    for (const json& body : {json::array({house, elsewhere}), json::array({gold, house + 1000})}) {
        const json reply = api().post(path, body);
        EXPECT_CODE(reply, 404) << body.dump();
        EXPECT_EQ(reply.at("message"), "资产不存在") << body.dump();
    }
    EXPECT_CODE(api().post(path, json::array()), 400);
    const std::int64_t owner = api().get("/usercenter/profile").at("data").at("id");
    // Four assets and three links, two for the house and one for the gold, are all still there
    // after the refusals and the empty list.
    EXPECT_EQ(rowCount("assets", "user_id", owner), 4);
    EXPECT_EQ(rowCount("asset_tags", "user_id", owner), 3);

    ASSERT_CODE(api().post(path, json::array({house, gold})), 200);
    // Only the cash remains in the account, and the asset in the other account is untouched. The
    // links are counted by user, so a link left behind by a deleted asset would still show.
    EXPECT_EQ(rowCount("assets", "account_id", account), 1);
    EXPECT_EQ(rowCount("assets", "id", cash), 1);
    EXPECT_EQ(rowCount("assets", "id", elsewhere), 1);
    EXPECT_EQ(rowCount("asset_tags", "user_id", owner), 0);
}

// Tests written with TEST_P run only when their suite is instantiated with parameters, so this
// line is what makes the ones above run.
LANXI_ON_BOTH_DATABASES(JizhangAssetsTest);

} // namespace

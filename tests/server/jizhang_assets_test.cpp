// Assets over HTTP on both databases: the entry form's checks, the currency a security's market
// gives, the security ids of financial assets, and the price update with its keep-the-price and
// rounding rules.

#include "jizhang_fixture.h"

namespace {

using nlohmann::json;

class JizhangAssetsTest : public JizhangTest {
protected:
    std::string total(std::int64_t account, const std::string& currency) {
        return api().get("/jizhang/accounts/get/" + std::to_string(account) + "?currency=" + currency)
            .at("data")
            .at("total");
    }
};

json with(json form, const std::string& key, const json& value) {
    form[key] = value;
    return form;
}

TEST_P(JizhangAssetsTest, ChecksEveryFieldOfTheEntryForm) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::int64_t second = addAccount("另一个", "0", "CNY");
    const std::string id = std::to_string(account);
    const json other = otherAsset(id, "房子", "1", "500", "CNY");
    const json stock = security(id, "1.600028", "AStock", "100", "6.2");
    json noQuote = stock;
    noQuote["finance_data"].erase("QuoteID");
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
        {noQuote, "金融资产缺少证券代码 QuoteID"},
        {with(stock, "finance_data", json::object()), "金融资产缺少证券代码 QuoteID"},
        {with(stock, "finance_data", "1.600028"), "字段 finance_data 应为对象"},
        {with(other, "tag_ids", json::array({1})), "标签功能尚未开放"},
    };
    for (const auto& c : cases) {
        const json reply = api().post("/jizhang/assets/add", c.form);
        if (c.message == nullptr) {
            EXPECT_CODE(reply, 200) << c.form.dump();
        } else {
            EXPECT_CODE(reply, 400) << c.form.dump();
            EXPECT_EQ(reply.at("message"), c.message) << c.form.dump();
        }
    }
    // What was accepted: 500 + 620 + 12.345 + 500 + 623.5 (the debt of −500 is apart).
    EXPECT_EQ(total(account, "CNY"), "2255.85");
}

// A body nested a few hundred thousand levels deep fits the size limit; copying or printing it
// would take the server down. Every kind of bookkeeping body refuses it, and the server answers on.
TEST_P(JizhangAssetsTest, RefusesBodiesNestedTooDeep) {
    const std::string id = std::to_string(addAccount("账户", "0", "CNY"));
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string other = R"({"account_id":")" + id +
                              R"(","item_type":0,"name":"房子","s_code":"-","num":"1","price":"500","currency":"CNY",)";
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
        const json reply = json::parse(api().send("POST", c.path, c.body, "application/json").body);
        EXPECT_CODE(reply, 400) << c.path;
        EXPECT_EQ(reply.at("message"), "请求内容的 JSON 嵌套过深") << c.path;
    }
    // Sixteen levels, more than any form sends, still pass.
    const std::string deepest = other + R"("finance_data":{"a":)" + nested(15) + "}}";
    EXPECT_CODE(json::parse(api().send("POST", "/jizhang/assets/add", deepest, "application/json").body), 200);
}

TEST_P(JizhangAssetsTest, ASecurityIsPricedInItsMarketsCurrency) {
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
        {"2.930050", "OTCFUND", "108.70"},
    };
    for (const auto& c : cases) {
        const std::int64_t account = addAccount(std::string("账户") + c.quoteId, "0", "CNY");
        json form = security(std::to_string(account), c.quoteId, c.classify, "100", "1");
        form["currency"] = "USD";  // ignored for a security
        ASSERT_CODE(api().post("/jizhang/assets/add", form), 200);
        EXPECT_EQ(total(account, "HKD"), c.inHkd) << c.quoteId;
    }
    // An other asset keeps the currency it was given.
    const std::int64_t account = addAccount("其他", "0", "CNY");
    addOtherAsset(account, "美元现金", "1", "100", "USD");
    EXPECT_EQ(total(account, "CNY"), "720.00");
}

TEST_P(JizhangAssetsTest, ListsEachSecurityOfTheAccountsOnce) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "USD");
    addSecurity(first, "1.600028", "AStock", "100", "6.2");
    addOtherAsset(first, "房子", "1", "500", "CNY");
    addSecurity(first, "105.AAPL", "UsStock", "1", "210");
    addSecurity(second, "1.600028", "AStock", "5", "6.2");
    addSecurity(second, "116.00700", "HK", "1", "300");
    const auto secids = [&](const std::string& ids) { return api().get("/jizhang/assets/all_secids/" + ids).at("data"); };
    EXPECT_EQ(secids(std::to_string(first)), json::parse(R"([{"secid":"1.600028"},{"secid":"105.AAPL"}])"));
    EXPECT_EQ(secids(std::to_string(first) + "," + std::to_string(second)),
              json::parse(R"([{"secid":"1.600028"},{"secid":"105.AAPL"},{"secid":"116.00700"}])"));
    const std::int64_t empty = addAccount("空", "0", "CNY");
    addOtherAsset(empty, "房子", "1", "500", "CNY");
    EXPECT_EQ(secids(std::to_string(empty)), json::array());
}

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
    for (const auto& c : cases) {
        const std::int64_t account = addAccount("账户" + c.sent.dump(), "0", "CNY");
        addSecurity(account, "1.600028", "AStock", "1000", "10");
        addOtherAsset(account, "房子", "1", "0", "CNY");
        const json prices = json::array({{{"secid", "1.600028"}, {"price", c.sent}}, {{"secid", "1.600000"}, {"price", "9"}}});
        ASSERT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(account), prices), 200);
        EXPECT_EQ(total(account, "CNY"), c.total) << c.sent.dump();
    }
}

TEST_P(JizhangAssetsTest, APriceUpdateOfMergedAccountsReachesEachOfThem) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "CNY");
    const std::int64_t untouched = addAccount("丙", "0", "CNY");
    for (const std::int64_t account : {first, second, untouched}) {
        addSecurity(account, "1.600028", "AStock", "100", "10");
        addSecurity(account, "0.000001", "AStock", "100", "1");
    }
    const json prices = json::array({{{"secid", "1.600028"}, {"price", "11.5"}}, {{"secid", "0.000001"}, {"price", ""}}});
    ASSERT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(first) + "," + std::to_string(second),
                           prices),
                200);
    EXPECT_EQ(total(first, "CNY"), "1250.00");
    EXPECT_EQ(total(second, "CNY"), "1250.00");
    EXPECT_EQ(total(untouched, "CNY"), "1100.00");
    for (const json& body : {json{{"secid", "1.600028"}}, json::array({{{"price", "1"}}}), json::array({"1.600028"})}) {
        EXPECT_CODE(api().post("/jizhang/assets/update_all_price/" + std::to_string(first), body), 400) << body.dump();
    }
}

LANXI_ON_BOTH_DATABASES(JizhangAssetsTest);

} // namespace

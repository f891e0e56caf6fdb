// An account's worth by tag over HTTP on both databases: the groups of one root with their
// shares, the assets of one group, and the financial assets of all the user's accounts.

#include "jizhang_fixture.h"
#include "tag_tree_ids.h"

namespace {

using nlohmann::json;

class JizhangAssetGroupsTest : public JizhangTest {
protected:
    void SetUp() override {
        JizhangTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        fixRates();
        tags_ = tagIdsByName(api());
    }

    std::int64_t tag(const std::string& name) const { return tags_.at(name); }

    std::int64_t addTagged(json form, std::vector<std::int64_t> tagIds) {
        form["tag_ids"] = tagIds;
        const json reply = api().post("/jizhang/assets/add", form);
        if (reply.at("code") != 200) {
            throw std::runtime_error("refused: " + reply.dump());
        }
        return reply.at("data").at("id");
    }

    // Worth in CNY at USD 7.2 and HKD 0.92, under the root 资产类别:
    //   股票: 100 × 6.2 CNY = 620; 10 × 21.5 USD = 215 USD = 1548                   → 2168
    //   债券: 1000 × 1.25 HKD = 1250 HKD = 1150; a loan of 1 × −800 CNY adds nothing  → 1150
    //   无标签: cash of 282 CNY (tagged under 市场 only, which this root does not see) → 282
    // Positive worth 3600: 2168/3600 = 0.6022222…, 1150/3600 = 0.3194444…, 282/3600 = 0.0783333…
    // round to 0.602222 + 0.319444 + 0.078333 = 0.999999, and the millionth left goes to 债券,
    // whose share rounding cut most.
    std::int64_t stockedAccount() {
        const std::int64_t account = addAccount("分类", "0", "CNY");
        const std::string id = std::to_string(account);
        stock_ = addTagged(security(id, "1.600028", "AStock", "100", "6.2"), {tag("资产类别/股票"), tag("市场/A股")});
        usStock_ = addTagged(security(id, "105.AAPL", "UsStock", "10", "21.5"), {tag("资产类别/股票")});
        bond_ = addTagged(otherAsset(id, "港币债券", "1000", "1.25", "HKD"), {tag("资产类别/债券")});
        loan_ = addTagged(otherAsset(id, "贷款", "1", "-800", "CNY"), {tag("资产类别/债券")});
        cash_ = addTagged(otherAsset(id, "现金", "1", "282", "CNY"), {tag("市场/A股")});
        return account;
    }

    json get(const std::string& path) {
        const json reply = api().get(path);
        EXPECT_CODE(reply, 200) << path;
        return reply.at("data");
    }

    std::int64_t stock_ = 0, usStock_ = 0, bond_ = 0, loan_ = 0, cash_ = 0;

private:
    std::map<std::string, std::int64_t> tags_;
};

TEST_P(JizhangAssetGroupsTest, GroupsSplitThePositiveWorthOfTwoCurrenciesAndADebt) {
    const std::string acc = std::to_string(stockedAccount());
    const auto group = [](std::int64_t id, const char* name, const char* rate, const char* total) {
        return json{{"tag_id", id}, {"tag_name", name}, {"rate", rate}, {"total", total}};
    };
    EXPECT_EQ(get("/jizhang/assets/tag_group/" + acc + "/" + std::to_string(tag("资产类别"))),
              json::array({group(tag("资产类别/股票"), "股票", "0.602222", "2168.00"),
                           group(tag("资产类别/债券"), "债券", "0.319445", "1150.00"),
                           group(tag("资产类别/现金"), "现金", "0.000000", "0.00"),
                           group(tag("资产类别/商品"), "商品", "0.000000", "0.00"),
                           group(tag("资产类别/房产"), "房产", "0.000000", "0.00"),
                           group(0, "无标签", "0.078333", "282.00")}));
    // Under 市场 the A-share stock and the cash (902) are A股; the rest (2698) carries no 市场 tag.
    // 902/3600 = 0.2505555… and 2698/3600 = 0.7494444… close at 1 as they round.
    EXPECT_EQ(get("/jizhang/assets/tag_group/" + acc + "/" + std::to_string(tag("市场"))),
              json::array({group(tag("市场/A股"), "A股", "0.250556", "902.00"),
                           group(tag("市场/港股"), "港股", "0.000000", "0.00"),
                           group(tag("市场/美股"), "美股", "0.000000", "0.00"),
                           group(0, "无标签", "0.749444", "2698.00")}));

    // An account that holds only a debt has no positive worth to share.
    const std::int64_t owing = addAccount("负债", "0", "CNY");
    addTagged(otherAsset(std::to_string(owing), "贷款", "1", "-100", "USD"), {tag("风险/高")});
    for (const json& each : get("/jizhang/assets/tag_group/" + std::to_string(owing) + "/" + std::to_string(tag("风险")))) {
        EXPECT_EQ(each.at("rate"), "0.000000") << each.dump();
    }
}

TEST_P(JizhangAssetGroupsTest, ListsAGroupsAssetsLargestFirstInTheirOwnCurrency) {
    const std::string acc = std::to_string(stockedAccount());
    const std::string root = "/jizhang/assets/list/" + acc + "/" + std::to_string(tag("资产类别")) + "/";
    const auto row = [](std::int64_t id, const char* name, const char* total, const char* currency, const char* rate) {
        return json{{"id", id}, {"name", name}, {"total", total}, {"currency", currency}, {"rate", rate}};
    };
    // 215 USD (1548 CNY) before 620 CNY; the loan, worth least, last with no share.
    EXPECT_EQ(get(root + std::to_string(tag("资产类别/股票"))),
              json::array({row(usStock_, "证券AAPL", "215.00", "USD", "0.430000"),
                           row(stock_, "证券600028", "620.00", "CNY", "0.172222")}));
    EXPECT_EQ(get(root + std::to_string(tag("资产类别/债券"))),
              json::array({row(bond_, "港币债券", "1250.00", "HKD", "0.319445"),
                           row(loan_, "贷款", "-800.00", "CNY", "0.000000")}));
    EXPECT_EQ(get(root + "0"), json::array({row(cash_, "现金", "282.00", "CNY", "0.078333")}));
    EXPECT_EQ(get(root + std::to_string(tag("资产类别/房产"))), json::array());
}

TEST_P(JizhangAssetGroupsTest, RefusesTagsOutsideTheRoot) {
    const std::string acc = std::to_string(stockedAccount());
    const std::string stocks = std::to_string(tag("资产类别/股票"));
    const std::string classes = std::to_string(tag("资产类别"));
    for (const std::string& path : {
             "/jizhang/assets/tag_group/" + acc + "/" + stocks,                               // a child as root
             "/jizhang/assets/tag_group/" + acc + "/0",
             "/jizhang/assets/tag_group/" + acc + "/x",
             "/jizhang/assets/list/" + acc + "/" + classes + "/" + std::to_string(tag("市场/A股")),  // another root's
             "/jizhang/assets/list/" + acc + "/" + classes + "/" + classes,
             "/jizhang/assets/list/" + acc + "/" + classes + "/-1",
         }) {
        const json reply = api().get(path);
        EXPECT_CODE(reply, 404) << path;
        EXPECT_EQ(reply.at("message"), "标签不存在") << path;
    }
}

TEST_P(JizhangAssetGroupsTest, HoldingsAreEachSecurityOfAllAccountsOnce) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "USD");
    addSecurity(first, "1.600028", "AStock", "100", "6.2");
    addOtherAsset(first, "房子", "1", "500", "CNY");
    addSecurity(second, "105.AAPL", "UsStock", "1", "210");
    addSecurity(second, "1.600028", "AStock", "5", "6.3");
    const json mine = json::parse(R"([{"name":"证券600028","code":"600028","secid":"1.600028"},
                                      {"name":"证券AAPL","code":"AAPL","secid":"105.AAPL"}])");
    EXPECT_EQ(get("/jizhang/assets/all_fiance_assets"), mine);
    // Another user's holdings are theirs alone.
    loginOther();
    EXPECT_EQ(get("/jizhang/assets/all_fiance_assets"), json::array());
    addSecurity(addAccount("丙", "0", "CNY"), "116.00700", "HK", "1", "300");
    actAsOwner();
    EXPECT_EQ(get("/jizhang/assets/all_fiance_assets"), mine);
}

LANXI_ON_BOTH_DATABASES(JizhangAssetGroupsTest);

} // namespace

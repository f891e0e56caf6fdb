// The per-user quotas over HTTP on both databases: the books are entered under the default quotas,
// then the server starts again with small ones. An add past a quota and a list longer than one are
// refused with a message naming it; what was kept above a quota stays and can still be changed.
// Long id lists are answered, their repeats found, whatever their length.

#include "jizhang_fixture.h"

#include <numeric>

namespace {

using nlohmann::json;

class QuotaTest : public JizhangTest {
protected:
    // Starts the server again on the same books with these quotas; the owner stays logged in.
    void restartWithQuotas(int accounts, int assets, int transfers, int tags, int ids) {
        restartWith({"--quota-accounts", std::to_string(accounts), "--quota-assets", std::to_string(assets),
                     "--quota-transfers", std::to_string(transfers), "--quota-tags", std::to_string(tags),
                     "--quota-ids", std::to_string(ids)});
    }

    std::int64_t addTag(const std::string& name, std::int64_t parent) {
        const json reply = api().post("/jizhang/tags/add", {{"name", name}, {"parent_id", parent}});
        EXPECT_CODE(reply, 200);
        return reply.at("data").at("id");
    }

    json newAccount() {
        return {{"name", "新账户"}, {"init_amount", "1"}, {"init_amount_date", "2024-01-02"}, {"init_currency", "CNY"}};
    }

    json newTransfer(std::int64_t account) {
        return {{"account_id", std::to_string(account)}, {"change_type", 1},           {"amount", "1"},
                {"currency", "CNY"},                     {"create_time", "2024-03-04"}, {"mark", ""}};
    }
};

struct Refused {
    std::string what;
    std::string path;
    json body;
    std::string message;
};

TEST_P(QuotaTest, AddsAndListsPastAQuotaAreRefusedNamingItAndWhatWasKeptAboveItStays) {
    // Three of each where the quotas will be two: accounts, assets and transfers of `full`, and
    // the owner's own tags (a root and two children).
    const std::int64_t full = addAccount("满", "0", "CNY");  // no opening cash among its assets
    const std::int64_t spare = addAccount("空", "1", "CNY");
    const std::int64_t third = addAccount("三", "1", "CNY");
    std::vector<std::int64_t> assets;
    std::vector<std::int64_t> transfers;
    for (int i = 0; i < 3; ++i) {
        assets.push_back(addOtherAsset(full, "资产" + std::to_string(i), "1", "10", "CNY"));
        transfers.push_back(addTransfer(full, 1, "5", "CNY"));
    }
    const std::int64_t root = addTag("甲", 0);
    const std::int64_t child = addTag("乙", root);
    const std::int64_t other = addTag("丙", root);
    restartWithQuotas(2, 2, 2, 2, 3);

    const std::string accountsFull = "已达每位用户的账户数量上限（2）";
    const std::string assetsFull = "已达每个账户的资产数量上限（2）";
    const std::string assetList = "超出每个账户的资产数量上限（2）";
    const std::string tagList = "超出每位用户的标签数量上限（2）";
    const std::string idList = "超出单次请求的编号数量上限（3）";
    json taggedAsset = otherAsset(std::to_string(spare), "带标签", "1", "1", "CNY");
    taggedAsset["tag_ids"] = json::array({child, other, 99});
    const std::string rows = "/jizhang/assets/save_all/" + std::to_string(full);
    const Refused refused[] = {
        {"an account", "/jizhang/accounts/add", newAccount(), accountsFull},
        {"an asset", "/jizhang/assets/add", otherAsset(std::to_string(full), "新", "1", "1", "CNY"), assetsFull},
        {"a transfer", "/jizhang/transfer/add", newTransfer(full), "已达每个账户的转账记录数量上限（2）"},
        {"a tag", "/jizhang/tags/add", {{"name", "丁"}, {"parent_id", root}}, "已达每位用户的标签数量上限（2）"},
        {"ids to delete", "/jizhang/accounts/del", json::array({1, 2, 3, 4}), idList},
        {"transfer ids", "/jizhang/transfer/del", json::array({1, 2, 3, 4}), idList},
        {"assets to delete", "/jizhang/assets/del/" + std::to_string(full), json(assets), assetList},
        {"assets to tag", "/jizhang/assets/add_tags",
         {{"account_id", std::to_string(full)}, {"asset_ids", assets}, {"tag_ids", {child}}}, assetList},
        {"tags to put on", "/jizhang/assets/add_tags",
         {{"account_id", std::to_string(full)}, {"asset_ids", {assets[0]}}, {"tag_ids", {child, other, 99}}}, tagList},
        {"a new asset's tags", "/jizhang/assets/add", taggedAsset, tagList},
        {"rows to save", rows,
         json::array({{{"id", assets[0]}, {"num", "2"}, {"price", "1"}},
                      {{"id", assets[1]}, {"num", "2"}, {"price", "1"}},
                      {{"id", assets[2]}, {"num", "2"}, {"price", "1"}}}),
         assetList},
        {"roots to reorder", "/jizhang/tags/batch_update/orders",
         json::array({{{"id", root}, {"order_no", 1}}, {{"id", 98}, {"order_no", 2}}, {{"id", 99}, {"order_no", 3}}}),
         tagList},
    };
    for (const Refused& each : refused) {
        SCOPED_TRACE(each.what);
        const json reply = api().post(each.path, each.body);
        EXPECT_CODE(reply, 400);
        EXPECT_EQ(reply.at("message"), each.message);
    }
    EXPECT_EQ(rowCount("accounts", "user_id", api().get("/usercenter/profile").at("data").at("id")), 3);
    EXPECT_EQ(rowCount("assets", "account_id", full), 3);
    EXPECT_EQ(rowCount("transfers", "account_id", full), 3);

    // What was kept above a quota is read and changed as before; a list at its quota passes it.
    EXPECT_EQ(api().get("/jizhang/accounts").at("data").size(), 3u);
    EXPECT_CODE(api().post(rows, json::array({{{"id", assets[0]}, {"num", "2"}, {"price", "1"}},
                                              {{"id", assets[1]}, {"num", "3"}, {"price", "1"}}})),
                200);
    EXPECT_CODE(api().post("/jizhang/assets/del/" + std::to_string(full), json::array({assets[2], assets[1]})), 200);
    EXPECT_CODE(api().post("/jizhang/transfer/del", json::array({transfers[0], transfers[1], 999999})), 404);
    EXPECT_CODE(api().post("/jizhang/accounts/del", json::array({third})), 200);

    // Below a quota, adds go on up to it: one asset back in `full`, two transfers in `spare`,
    // then the third refused; and after a delete, an account again.
    EXPECT_CODE(api().post("/jizhang/assets/add", otherAsset(std::to_string(full), "补", "1", "1", "CNY")), 200);
    EXPECT_EQ(api().post("/jizhang/assets/add", otherAsset(std::to_string(full), "多", "1", "1", "CNY")).at("message"),
              assetsFull);
    EXPECT_CODE(api().post("/jizhang/transfer/add", newTransfer(spare)), 200);
    EXPECT_CODE(api().post("/jizhang/transfer/add", newTransfer(spare)), 200);
    EXPECT_CODE(api().post("/jizhang/transfer/add", newTransfer(spare)), 400);
    EXPECT_EQ(api().post("/jizhang/accounts/add", newAccount()).at("message"), accountsFull);
    EXPECT_CODE(api().post("/jizhang/accounts/del", json::array({spare})), 200);
    EXPECT_CODE(api().post("/jizhang/accounts/add", newAccount()), 200);
}

// 130,000 ids in one delete: refused at once under the default quota; with the quota raised, the
// repeat at the very end is found and the ids are looked up, without the list's cost growing
// with its square.
TEST_P(QuotaTest, AHugeIdListIsAnsweredAndItsRepeatFound) {
    std::vector<std::int64_t> ids(130000);
    std::iota(ids.begin(), ids.end(), 1);
    const json plain(ids);
    ids.push_back(ids.front());
    const json repeated(ids);

    const json refused = api().post("/jizhang/transfer/del", plain);
    EXPECT_CODE(refused, 400);
    EXPECT_EQ(refused.at("message"), "超出单次请求的编号数量上限（1000）");

    restartWithQuotas(200, 5000, 100000, 500, 200000);
    for (const std::string path : {"/jizhang/transfer/del", "/jizhang/accounts/del"}) {
        SCOPED_TRACE(path);
        const json repeat = api().post(path, repeated);
        EXPECT_CODE(repeat, 400);
        EXPECT_EQ(repeat.at("message"), "编号重复");
        EXPECT_CODE(api().post(path, plain), 404);
    }
}

LANXI_ON_BOTH_DATABASES(QuotaTest);

} // namespace

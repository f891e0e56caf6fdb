// Object-level authorisation of the bookkeeping endpoints on both databases: every endpoint that
// takes account ids or transfer ids, given another user's ids, an id that does not exist, or a
// merged text mixing the caller's and another user's ids, answers code 404 without telling them
// apart, and changes nothing for either user.

#include "jizhang_fixture.h"
#include "tag_tree_ids.h"

namespace {

using nlohmann::json;

// Stocks two users with the same kinds of data, sends one user a table of requests that each carry
// an id they may not use, and compares both users' data with snapshots taken before. everything()
// reads as whoever is logged in, so each snapshot has to be taken, and later repeated, under the
// right session. The order is therefore fixed: stock the owner, switch to the other user, stock
// and snapshot them, switch back, snapshot the owner and count rows, then send the calls. Row
// counts come from the database itself and complement what the two users can read over HTTP.
class JizhangAccessTest : public JizhangTest {
protected:
    // Everything a user can read of their bookkeeping.
    json everything() {
        // The snapshots are compared as JSON arrays, position by position, so accounts that merely
        // change their order also count as a change.
        json all = json::array();
        const json accounts = api().get("/jizhang/accounts").at("data");  // kept: the loop reads into it
        for (const json& account : accounts) {
            const std::string id = std::to_string(account.at("id").get<std::int64_t>());
            all.push_back({{"account", account},
                           {"summary", api().get("/jizhang/accounts/get/" + id).at("data")},
                           {"secids", api().get("/jizhang/assets/all_secids/" + id).at("data")},
                           {"assets", api().get("/jizhang/assets/bytag/" + id + "/0").at("data")},
                           {"transfers", api().post("/jizhang/transfer/query", {{"account_id", id}, {"last_id", 0}})
                                             .at("data")}});
        }
        // Tags belong to no single account, so they are added once after the loop; a user without
        // accounts still gets this one entry.
        all.push_back({{"tags", api().get("/jizhang/tags/tree").at("data")}});
        return all;
    }

    // One account of the current user with an asset of each kind and a transfer.
    std::int64_t stockedAccount(const std::string& name) {
        // Acts for whichever user is logged in. Only the account id is returned; the other two ids
        // go into members that the next call overwrites.
        const std::int64_t account = addAccount(name, "100", "CNY");
        addSecurity(account, "1.600028", "AStock", "100", "6.2");
        asset_ = addOtherAsset(account, "房子", "1", "500", "CNY");
        transfer_ = addTransfer(account, 1, "50", "CNY");
        return account;
    }

    std::int64_t transfer_ = 0;  // the last one stockedAccount entered
    std::int64_t asset_ = 0;     // and its other asset
};

TEST_P(JizhangAccessTest, ForeignAndMissingIdsAreNotFoundAndChangeNothing) {
    const std::int64_t own = stockedAccount("我的");
    // Copied now, because stocking the other user's account below replaces both members.
    const std::int64_t ownTransfer = transfer_;
    const std::int64_t ownAsset = asset_;
    // Tags are looked up by their path from the root, so "资产类别/股票" is the child 股票 under the root
    // 资产类别.
    const std::string assetClass = std::to_string(tagIdsByName(api()).at("资产类别"));
    const std::string stock = std::to_string(tagIdsByName(api()).at("资产类别/股票"));
    // From here to actAsOwner() everything is created as the other user. The token is kept because
    // the last comparison has to return to this session.
    const std::string otherToken = loginOther();
    const std::int64_t foreign = stockedAccount("别人的");
    const std::int64_t foreignTransfer = transfer_;
    const std::int64_t foreignAsset = asset_;
    // Tag ids are kept as text for use in paths, while the add form takes a number, hence the
    // conversion in both directions.
    const auto addTag = [&](const std::string& name, const std::string& parent) {
        return std::to_string(api().post("/jizhang/tags/add", {{"name", name}, {"parent_id", std::stoll(parent)}})
                                  .at("data").at("id").get<std::int64_t>());
    };
    const std::string foreignRoot = addTag("他的", "0");
    const std::string foreignChild = addTag("私有", assetClass);  // under a root both users see
    // Taken after the tags are added and before the session changes; any later and it would lack
    // the tags or show the owner's data.
    const json foreignBefore = everything();
    actAsOwner();
    const json ownBefore = everything();
    // Counts whole tables across both users, so a row that neither user's reads would show, such
    // as an asset left on no account, is still noticed.
    const auto tableRows = [&] {
        return std::vector<long long>{rowCount("accounts"), rowCount("assets"), rowCount("transfers"),
                                      rowCount("asset_tags")};
    };
    const std::vector<long long> rowsBefore = tableRows();

    const std::string o = std::to_string(own);
    const std::string f = std::to_string(foreign);
    // The foreign account is the newest one here, so an id 1000 above it is taken to belong to
    // nobody.
    const std::string missing = std::to_string(foreign + 1000);
    // The forms are filled in correctly on purpose: a bad field would be answered with 400, and
    // the test would no longer show that the id was the reason.
    const json accountForm = {{"name", "改名"}, {"init_amount", "1"}, {"init_amount_date", "2024-01-02"},
                              {"init_currency", "CNY"}, {"mark", ""}};
    const json prices = json::array({{{"secid", "1.600028"}, {"price", "99"}}});
    const auto transferForm = [](const std::string& account) {
        return json{{"account_id", account}, {"change_type", 1}, {"amount", "1"},
                    {"currency", "CNY"},     {"create_time", "2024-01-02"}, {"mark", ""}};
    };

    // The chart's account ids are the id text split at ",".
    const auto performanceForm = [](const std::string& ids) {
        json split = json::array();
        // For "7,9" the first pass finds the comma at 1, adds "7" and moves to 2; the second finds
        // none, so min() turns npos into the length 3, adds "9" and moves to 4, which ends the
        // loop. Because of <=, a trailing comma would give an empty last piece.
        for (std::size_t from = 0; from <= ids.size();) {
            const std::size_t comma = std::min(ids.find(',', from), ids.size());
            split.push_back(ids.substr(from, comma - from));
            from = comma + 1;
        }
        return json{{"begin_date", nullptr}, {"end_date", nullptr}, {"base_bdids", json::array()},
                    {"account_ids", split}, {"rate_type", "twr"}};
    };

    // The default message covers the calls refused for their account; calls refused for an asset
    // or a tag state their own.
    struct Call {
        std::string method;
        std::string path;
        json body;
        std::string message = "账户不存在";
    };
    std::vector<Call> calls;
    // Both orders of the mixed pair are needed: an endpoint that checked just the first id would
    // let "own,foreign" through, and one that checked just the last would let "foreign,own"
    // through.
    for (const std::string& ids : {f, missing, o + "," + f, f + "," + o, o + "," + missing}) {
        calls.push_back({"GET", "/jizhang/accounts/get/" + ids + "?currency=CNY", nullptr});
        calls.push_back({"POST", "/jizhang/accounts/update/" + ids, accountForm});
        calls.push_back({"GET", "/jizhang/assets/all_secids/" + ids, nullptr});
        calls.push_back({"POST", "/jizhang/assets/update_all_price/" + ids, prices});
        calls.push_back({"POST", "/jizhang/assets/add", otherAsset(ids, "房子", "1", "1", "CNY")});
        calls.push_back({"POST", "/jizhang/transfer/add", transferForm(ids)});
        calls.push_back({"POST", "/jizhang/transfer/query", {{"account_id", ids}, {"last_id", 0}}});
        calls.push_back({"GET", "/jizhang/assets/bytag/" + ids + "/0", nullptr});
        calls.push_back({"GET", "/jizhang/assets/notag/" + ids, nullptr});
        // The asset is the caller's own in this call and the similar ones below, so the account
        // text is the one thing wrong with them.
        calls.push_back({"POST", "/jizhang/assets/save_all/" + ids, {{{"id", ownAsset}, {"num", "2"}, {"price", "1"}}}});
        calls.push_back({"POST", "/jizhang/assets/del/" + ids, json::array({ownAsset})});
        calls.push_back({"GET", "/jizhang/assets/tag_group/" + ids + "/" + assetClass, nullptr});
        calls.push_back({"GET", "/jizhang/assets/list/" + ids + "/" + assetClass + "/0", nullptr});
        calls.push_back({"POST", "/jizhang/assets/add_tags",
                         {{"account_id", ids}, {"asset_ids", {ownAsset}}, {"tag_ids", {std::stoll(stock)}}}});
        calls.push_back({"POST", "/jizhang/assets/remove_tag/" + ids + "/" + std::to_string(ownAsset) + "/" + stock,
                         json::array({ownAsset})});
        calls.push_back({"POST", "/jizhang/performance/chart", performanceForm(ids)});
    }
    // The caller's own account with another user's assets and tags.
    const json foreignRow = {{"id", foreignAsset}, {"num", "2"}, {"price", "1"}};
    calls.push_back({"POST", "/jizhang/assets/save_all/" + o, json::array({foreignRow}), "资产不存在"});
    calls.push_back({"POST", "/jizhang/assets/del/" + o, json::array({foreignAsset}), "资产不存在"});
    // The caller's own asset comes first, so a delete that worked through the list before checking
    // all of it would lose a row and change the counts.
    calls.push_back({"POST", "/jizhang/assets/del/" + o, json::array({ownAsset, foreignAsset}), "资产不存在"});
    calls.push_back({"GET", "/jizhang/assets/bytag/" + o + "/" + foreignChild, nullptr, "标签不存在"});
    calls.push_back({"GET", "/jizhang/assets/tag_group/" + o + "/" + foreignRoot, nullptr, "标签不存在"});
    calls.push_back({"GET", "/jizhang/assets/list/" + o + "/" + foreignRoot + "/0", nullptr, "标签不存在"});
    // The root is readable by the caller and the foreign tag hangs beneath it, so checking the
    // root alone would not be enough.
    calls.push_back({"GET", "/jizhang/assets/list/" + o + "/" + assetClass + "/" + foreignChild, nullptr, "标签不存在"});
    json taggedForm = otherAsset(o, "房子", "1", "1", "CNY");
    taggedForm["tag_ids"] = {std::stoll(foreignChild)};
    calls.push_back({"POST", "/jizhang/assets/add", taggedForm, "标签不存在"});
    const std::string missingTag = std::to_string(std::stoll(foreignChild) + 1000);
    // The foreign asset and the missing one run through identical calls with one expected message,
    // which is how the test shows that the two are not told apart.
    for (const std::int64_t asset : {foreignAsset, foreignAsset + 1000}) {
        const std::string a = std::to_string(asset);
        calls.push_back({"GET", "/jizhang/assets/get_tags/" + a, nullptr, "资产不存在"});
        calls.push_back({"POST", "/jizhang/assets/remove_tag/" + o + "/" + a + "/" + stock, json::array({asset}),
                         "资产不存在"});
        calls.push_back({"POST", "/jizhang/assets/add_tags",
                         {{"account_id", o}, {"asset_ids", {ownAsset, asset}}, {"tag_ids", {std::stoll(stock)}}},
                         "资产不存在"});
    }
    // Three cases: another user's root, another user's tag below a shared root, and an id no tag
    // has.
    for (const std::string& tag : {foreignRoot, foreignChild, missingTag}) {
        calls.push_back({"GET", "/jizhang/tags/child/" + tag, nullptr, "标签不存在"});
        calls.push_back({"POST", "/jizhang/tags/update/" + tag, {{"name", "改名"}}, "标签不存在"});
        calls.push_back({"POST", "/jizhang/tags/del/" + tag, json::object(), "标签不存在"});
        calls.push_back({"POST", "/jizhang/tags/add", {{"name", "挂靠"}, {"parent_id", std::stoll(tag)}}, "标签不存在"});
        calls.push_back({"POST", "/jizhang/tags/batch_update/orders",
                         json::array({{{"id", std::stoll(tag)}, {"order_no", 1}}}), "标签不存在"});
        calls.push_back({"POST", "/jizhang/assets/add_tags",
                         {{"account_id", o}, {"asset_ids", {ownAsset}}, {"tag_ids", {std::stoll(stock), std::stoll(tag)}}},
                         "标签不存在"});
        calls.push_back({"POST", "/jizhang/assets/remove_tag/" + o + "/" + std::to_string(ownAsset) + "/" + tag,
                         json::array({ownAsset}), "标签不存在"});
    }
    // Account deletion takes its ids as a JSON array instead of a comma text, so the mixed orders
    // are repeated in that form.
    for (const json& ids : {json::array({foreign}), json::array({foreign + 1000}), json::array({own, foreign}),
                            json::array({foreign, own})}) {
        calls.push_back({"POST", "/jizhang/accounts/del", ids});
    }
    for (const json& ids : {json::array({foreignTransfer}), json::array({foreignTransfer + 1000}),
                            json::array({ownTransfer, foreignTransfer})}) {
        calls.push_back({"POST", "/jizhang/transfer/del", ids});
    }

    // EXPECT checks let the loop go on after a mismatch, so one run reports every endpoint that
    // answers wrongly.
    for (const Call& call : calls) {
        const json reply = call.method == "GET" ? api().get(call.path) : api().post(call.path, call.body);
        EXPECT_CODE(reply, 404) << call.method << ' ' << call.path << ' ' << call.body.dump();
        // The transfer deletions were added with the default account message; their own text is
        // chosen here by path.
        const bool transferIds = call.path == "/jizhang/transfer/del";
        EXPECT_EQ(reply.at("message"), transferIds ? "转账记录不存在" : call.message) << call.path;
        EXPECT_TRUE(reply.at("data").is_null()) << call.path;
    }

    // Compared after all calls, not after each, so a difference shows that something was changed
    // but not by which call.
    EXPECT_EQ(tableRows(), rowsBefore);
    EXPECT_EQ(everything(), ownBefore);
    // The owner's data has just been compared under the owner's session; the other user's can be
    // read only after switching back to their token.
    useToken(otherToken);
    EXPECT_EQ(everything(), foreignBefore);
}

LANXI_ON_BOTH_DATABASES(JizhangAccessTest);

} // namespace

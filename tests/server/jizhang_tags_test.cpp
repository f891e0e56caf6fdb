// Tags and the tags on assets over HTTP on both databases: the tree each user sees and its order,
// the two levels and the name rules, read-only built-in tags, a root's delete taking its children
// and their links along, and one child per root on an asset.

#include "jizhang_fixture.h"
#include "tag_tree_ids.h"

namespace {

using nlohmann::json;

// Checks the two-level tag tree and the links between tags and assets through the API, with a few
// counts read straight from the database. Tests create their own tags beside the built-in ones,
// send a change, and compare the whole tree or an asset's tag list with what it was before, so a
// refused request that still wrote something visible is noticed. Names are turned into ids by
// tagId, since requests and links work with ids. The logged-in user is shared state: after
// loginOther every call acts for the second user until actAsOwner switches back.
class JizhangTagsTest : public JizhangTest {
protected:
    json tree() { return api().get("/jizhang/tags/tree").at("data"); }

    // Returns the raw reply so that refusals can be examined too. A parent of 0 makes a root; any
    // other value names the root to put the child under.
    json addTag(const std::string& name, std::int64_t parent) {
        return api().post("/jizhang/tags/add", {{"name", name}, {"parent_id", parent}});
    }

    // For tags that setup depends on. EXPECT_CODE does not stop the test, but reading the id from
    // a reply without one throws, so no made-up id is passed on.
    std::int64_t addedTag(const std::string& name, std::int64_t parent) {
        const json reply = addTag(name, parent);
        EXPECT_CODE(reply, 200);
        return reply.at("data").at("id");
    }

    // The path is a root's name alone, or root/child for a child, as in 资产类别/股票.
    std::int64_t tagId(const std::string& path) { return tagIdsByName(api()).at(path); }

    json assetTags(std::int64_t asset) { return api().get("/jizhang/assets/get_tags/" + std::to_string(asset)).at("data"); }

    // Sends each listed tag for each listed asset in a single request, which is accepted or
    // refused as a whole.
    json addTags(std::int64_t account, const json& assets, const json& tags) {
        return api().post("/jizhang/assets/add_tags",
                          {{"account_id", std::to_string(account)}, {"asset_ids", assets}, {"tag_ids", tags}});
    }

    static std::vector<std::string> names(const json& tags) {
        std::vector<std::string> result;
        for (const json& tag : tags) {
            result.push_back(tag.at("name"));
        }
        return result;
    }

    // Works on its own copy, so the tree passed in keeps its children for later checks.
    static json withoutChildren(json roots) {
        for (json& root : roots) {
            root.erase("children");
        }
        return roots;
    }
};

TEST_P(JizhangTagsTest, EachUserSeesTheBuiltInTagsFirstThenTheirOwnInTheirOrder) {
    const std::int64_t assetClass = tagId("资产类别");
    const std::int64_t term = addedTag("期限", 0);
    const std::int64_t region = addedTag("地区", 0);
    // An own child may hang under a built-in root; it is expected sixth there, after the five
    // built-in children.
    addedTag("黄金", assetClass);
    addedTag("短期", term);
    addedTag("长期", term);

    // The second user adds a root of their own and a child under the same built-in root. Neither
    // may appear in the first user's tree below.
    loginOther();
    const std::int64_t othersRoot = addedTag("他的", 0);
    addedTag("别人的", assetClass);
    actAsOwner();

    const json roots = tree();
    EXPECT_EQ(names(roots), (std::vector<std::string>{"资产类别", "市场", "风险", "期限", "地区"}));
    EXPECT_EQ(names(roots[0].at("children")), (std::vector<std::string>{"股票", "债券", "现金", "商品", "房产", "黄金"}));
    EXPECT_EQ(names(roots[1].at("children")), (std::vector<std::string>{"A股", "港股", "美股"}));
    EXPECT_EQ(names(roots[3].at("children")), (std::vector<std::string>{"短期", "长期"}));
    EXPECT_TRUE(roots[4].at("children").empty());
    // Built-in tags carry user_id 0, and the added child at index 5 carries its owner's id
    // although its parent is built in.
    EXPECT_EQ(roots[0].at("user_id"), 0);
    EXPECT_EQ(roots[0].at("children")[0].at("user_id"), 0);
    EXPECT_NE(roots[0].at("children")[5].at("user_id"), 0);
    EXPECT_EQ(roots[0].at("children")[5].at("parent_id"), assetClass);
    EXPECT_EQ(roots[3].at("parent_id"), 0);

    // The flat reads agree with the tree; another user's root is as missing as a child is no root.
    EXPECT_EQ(api().get("/jizhang/tags/root").at("data"), withoutChildren(roots));
    EXPECT_EQ(api().get("/jizhang/tags/child/" + std::to_string(assetClass)).at("data"), roots[0].at("children"));
    // Both ids exist in the database, one as another user's root and one as a child. Each answers
    // 404, so the reply does not tell another user's tag from an id that is no root.
    for (const std::int64_t notARoot : {othersRoot, roots[0].at("children")[0].at("id").get<std::int64_t>()}) {
        EXPECT_CODE(api().get("/jizhang/tags/child/" + std::to_string(notARoot)), 404);
    }

    // Reordered, the user's roots follow their order numbers; a new root goes after the last.
    EXPECT_CODE(api().post("/jizhang/tags/batch_update/orders",
                           json::array({{{"id", region}, {"order_no", 1}}, {{"id", term}, {"order_no", 2}}})),
                200);
    // Region now has order 1 and term 2, so they swap places. The new root is expected behind
    // both, and the built-in roots stay in front whatever the numbers are.
    addedTag("币种", 0);
    EXPECT_EQ(names(tree()), (std::vector<std::string>{"资产类别", "市场", "风险", "地区", "期限", "币种"}));
}

TEST_P(JizhangTagsTest, AddChecksTheNameAndTheTwoLevels) {
    const std::int64_t own = addedTag("自定义", 0);
    // A built-in child serves as the parent that would create a third level.
    const std::int64_t stock = tagId("资产类别/股票");
    loginOther();
    const std::int64_t othersRoot = addedTag("他的", 0);
    actAsOwner();

    const struct {
        std::string name;
        // A parent of 0 adds a root, while ids that are negative, unknown or another user's all
        // answer 404 with the same message.
        std::int64_t parent;
        int code;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"长期持有资产", own, 200, nullptr},  // six characters, eighteen bytes
        {"abcdef", 0, 200, nullptr},
        {"长期持有的资产", own, 400, "标签名不能超过6个字符"},
        {"abcdefg", 0, 400, "标签名不能超过6个字符"},
        {"", 0, 400, "请输入标签名"},
        {"  ", own, 400, "请输入标签名"},
        {"孙标签", stock, 400, "标签只有两级，子标签下不能再添加标签"},
        {"挂别人", othersRoot, 404, "标签不存在"},
        {"无父", othersRoot + 1000, 404, "标签不存在"},
        {"负数", -1, 404, "标签不存在"},
    };
    for (const auto& each : cases) {
        // Taken anew for each case, because the accepted ones change the tree.
        const json before = tree();
        const json reply = addTag(each.name, each.parent);
        EXPECT_CODE(reply, each.code) << each.name;
        if (each.message != nullptr) {
            EXPECT_EQ(reply.at("message"), each.message) << each.name;
            EXPECT_EQ(tree(), before) << each.name;
        }
    }
    // Of the names tried under this root only the six-character one was accepted, so it is the
    // single child.
    EXPECT_EQ(names(api().get("/jizhang/tags/child/" + std::to_string(own)).at("data")),
              std::vector<std::string>{"长期持有资产"});
}

TEST_P(JizhangTagsTest, BuiltInTagsAreReadOnlyAndOwnTagsBesideThemAreNot) {
    const std::int64_t market = tagId("市场");
    // The state before the user adds anything, compared again at the end to show that deleting the
    // own child leaves no trace.
    const json builtInOnly = tree();
    const std::int64_t ownChild = addedTag("新三板", market);
    const json before = tree();
    // Covers a built-in root and a built-in child, as the protection must hold on both levels.
    for (const std::int64_t builtIn : {market, tagId("市场/港股")}) {
        const std::string id = std::to_string(builtIn);
        // The three requests, rename, delete and reorder, are all sent while the list is built,
        // before the first reply is checked. The tree is therefore compared only once, after both
        // tags.
        for (const json& reply : {api().post("/jizhang/tags/update/" + id, {{"name", "改名"}}),
                                  api().post("/jizhang/tags/del/" + id, json::object()),
                                  api().post("/jizhang/tags/batch_update/orders",
                                             json::array({{{"id", builtIn}, {"order_no", 9}}}))}) {
            EXPECT_CODE(reply, 400);
            EXPECT_EQ(reply.at("message"), "内置标签不能修改");
        }
    }
    EXPECT_EQ(tree(), before);

    const std::string rename = "/jizhang/tags/update/" + std::to_string(ownChild);
    // Renaming follows the same limit as adding: this name has seven characters, one too many,
    // while the next has three.
    EXPECT_CODE(api().post(rename, {{"name", "北京证券交易所"}}), 400);
    EXPECT_CODE(api().post(rename, {{"name", "北交所"}}), 200);
    // Index 1 is 市场. The renamed child keeps its place behind the built-in ones.
    EXPECT_EQ(names(tree()[1].at("children")), (std::vector<std::string>{"A股", "港股", "美股", "北交所"}));
    EXPECT_CODE(api().post("/jizhang/tags/del/" + std::to_string(ownChild), json::object()), 200);
    EXPECT_EQ(tree(), builtInOnly);
}

TEST_P(JizhangTagsTest, AReorderWithAnyIdThatIsNoOwnRootChangesNothing) {
    const std::int64_t first = addedTag("第一", 0);
    const std::int64_t second = addedTag("第二", 0);
    const std::int64_t child = addedTag("子", first);
    const json before = tree();
    // Where two entries are sent, the first is valid by itself, so writing entry by entry would
    // leave a changed order behind. The faults are a child, a built-in root, a repeated id, an
    // order number of 0, an unknown id, and an object in place of an array.
    const struct {
        json orders;
        int code;
    } cases[] = {
        {json::array({{{"id", second}, {"order_no", 1}}, {{"id", child}, {"order_no", 2}}}), 400},
        {json::array({{{"id", second}, {"order_no", 1}}, {{"id", tagId("风险")}, {"order_no", 2}}}), 400},
        {json::array({{{"id", second}, {"order_no", 1}}, {{"id", second}, {"order_no", 2}}}), 400},
        {json::array({{{"id", second}, {"order_no", 0}}}), 400},
        {json::array({{{"id", second}, {"order_no", 1}}, {{"id", child + 1000}, {"order_no", 2}}}), 404},
        {json{{"id", second}, {"order_no", 1}}, 400},
    };
    for (const auto& each : cases) {
        EXPECT_CODE(api().post("/jizhang/tags/batch_update/orders", each.orders), each.code) << each.orders.dump();
    }
    EXPECT_EQ(tree(), before);
}

TEST_P(JizhangTagsTest, DeletingARootTakesItsChildrenAndTheirLinksAlong) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::int64_t house = addOtherAsset(account, "房子", "1", "500", "CNY");
    const std::int64_t term = addedTag("期限", 0);
    const std::int64_t longTerm = addedTag("长期", term);
    addedTag("短期", term);
    const std::int64_t realEstate = tagId("资产类别/房产");
    // One link goes to a tag that will vanish with its root and one to a tag that stays, so the
    // delete can be seen to remove only its own.
    ASSERT_CODE(addTags(account, json::array({house}), json::array({longTerm, realEstate})), 200);
    // The list follows the order of the tree, not of the request: 资产类别 comes before the user's own
    // root.
    EXPECT_EQ(assetTags(house), json::array({realEstate, longTerm}));

    EXPECT_CODE(api().post("/jizhang/tags/del/" + std::to_string(term), json::object()), 200);
    // Counted in the tables themselves, because a leftover child or link whose tag is gone might
    // not show in any API reply.
    EXPECT_EQ(rowCount("tags", "id", term), 0);
    EXPECT_EQ(rowCount("tags", "parent_id", term), 0);
    EXPECT_EQ(rowCount("asset_tags", "tag_id", longTerm), 0);
    EXPECT_EQ(rowCount("asset_tags", "asset_id", house), 1);
    EXPECT_EQ(assetTags(house), json::array({realEstate}));
    EXPECT_EQ(names(tree()), (std::vector<std::string>{"资产类别", "市场", "风险"}));
}

TEST_P(JizhangTagsTest, AnAssetCarriesOneChildPerRootAndAddingReplacesOnlyThatRootsChild) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    const std::int64_t fund = addOtherAsset(account, "基金", "1", "100", "CNY");
    const std::int64_t house = addOtherAsset(account, "房子", "1", "500", "CNY");
    // The name table is read once and kept in the lambda, so the many lookups below send no
    // further requests. It would not know tags added later.
    const auto id = [ids = tagIdsByName(api())](const std::string& path) { return ids.at(path); };
    ASSERT_CODE(addTags(account, json::array({fund}), json::array({id("资产类别/股票"), id("市场/A股")})), 200);

    // For the fund, 债券 replaces 股票 under the same root, 市场/A股 is untouched and 风险/低 is new. The
    // house had no tags and simply gains both.
    ASSERT_CODE(addTags(account, json::array({fund, house}), json::array({id("资产类别/债券"), id("风险/低")})), 200);
    EXPECT_EQ(assetTags(fund), json::array({id("资产类别/债券"), id("市场/A股"), id("风险/低")}));
    EXPECT_EQ(assetTags(house), json::array({id("资产类别/债券"), id("风险/低")}));

    // Refused as a whole: two children of one root, a root, no tags, an asset of no account named.
    const std::int64_t elsewhere = addOtherAsset(addAccount("另一个", "0", "CNY"), "车", "1", "9", "CNY");
    const struct {
        json assets;
        json tags;
        int code;
        const char* message;
    } refused[] = {
        {json::array({fund}), json::array({id("风险/高"), id("风险/中")}), 400, "同一类标签只能选择一个"},
        {json::array({fund}), json::array({id("风险/高"), id("市场")}), 400, "资产只能添加子标签"},
        {json::array({fund}), json::array(), 400, "请至少选择一个标签"},
        {json::array(), json::array({id("风险/高")}), 400, "请至少选择一条资产"},
        {json::array({fund, elsewhere}), json::array({id("风险/高")}), 404, "资产不存在"},
    };
    for (const auto& each : refused) {
        const json reply = addTags(account, each.assets, each.tags);
        EXPECT_CODE(reply, each.code) << each.tags.dump();
        EXPECT_EQ(reply.at("message"), each.message);
    }
    // The same three tags as before the refusals: in the first and last case 风险/高 was a valid tag
    // for the fund, yet 风险/低 was not replaced.
    EXPECT_EQ(assetTags(fund), json::array({id("资产类别/债券"), id("市场/A股"), id("风险/低")}));
    EXPECT_TRUE(assetTags(elsewhere).empty());

    // Taking a tag off leaves the others; taking off one the asset does not carry is no error.
    const std::string removeLow = "/jizhang/assets/remove_tag/" + std::to_string(account) + "/" +
                                  std::to_string(fund) + "/" + std::to_string(id("风险/低"));
    // The same removal is sent twice. The second finds no link, still answers 200 and changes
    // nothing further.
    EXPECT_CODE(api().post(removeLow, json::array({fund})), 200);
    EXPECT_CODE(api().post(removeLow, json::array({fund})), 200);
    EXPECT_EQ(assetTags(fund), json::array({id("资产类别/债券"), id("市场/A股")}));
    // The house carried the same tag, and taking it off the fund leaves the house's link in place.
    EXPECT_EQ(assetTags(house), json::array({id("资产类别/债券"), id("风险/低")}));
}

LANXI_ON_BOTH_DATABASES(JizhangTagsTest);

} // namespace

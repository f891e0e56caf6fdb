/*
 * Splits the assets of the named accounts over the child tags of one root and replies with the
 * groups' totals or one group's assets. Both views start from breakdown, which checks the ids,
 * loads the data and has tagShares compute worths and rates; they then only select and format. The
 * vectors of a Breakdown are tied by position, so none may be reordered alone. The list of
 * financial assets is separate and reads straight from the stores.
 */
#include "api/jizhang_asset_groups_api.h"

#include "api/jizhang_assets_api.h"
#include "api/jizhang_request.h"
#include "api/jizhang_tags_api.h"
#include "domain/refusal.h"
#include "domain/tag_shares.h"
#include "http/router.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/fx_rate_store.h"
#include "store/tag_store.h"

#include <algorithm>
#include <stdexcept>

using nlohmann::json;

// An account's assets split over the children of one root: group k is the k-th child, and the
// last group (at children.size()) holds the assets carrying none of them.
struct JizhangAssetGroupsApi::Breakdown {
    std::vector<Tag> children;  // the children the caller sees, in tree order
    std::vector<TaggedAsset> assets;
    std::vector<GroupedHolding> holdings;  // one per asset, in the same order
    TagShares shares;

    // With three children, groups 0 to 2 are theirs and 3 is the untagged one. A root without
    // children leaves only group 0, holding every asset.
    std::size_t untagged() const { return children.size(); }
};

namespace {

constexpr int shownDecimals = 2;

// The group of an asset: its first tag among the children, as an asset carries at most one
// child per root; the untagged group when it carries none.
std::size_t groupOf(const TaggedAsset& asset, const std::vector<Tag>& children) {
    // The children form the outer loop, so their order decides and not that of the asset's tags:
    // children 5 and 9 with tags 9 and 5 give group 0.
    for (std::size_t k = 0; k < children.size(); ++k) {
        if (std::any_of(asset.tags.begin(), asset.tags.end(), [&](const TagRef& tag) { return tag.id == children[k].id; })) {
            return k;
        }
    }
    return children.size();
}

} // namespace

void JizhangAssetGroupsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/assets";
    router.add("GET", base + "/tag_group/:acc/:root", [this](const Request& r) { return tagGroups(r); }, loggedIn);
    router.add("GET", base + "/list/:acc/:root/:child", [this](const Request& r) { return groupAssets(r); }, loggedIn);
    router.add("GET", base + "/all_fiance_assets", [this](const Request& r) { return financialAssets(r); }, loggedIn);
}

JizhangAssetGroupsApi::Breakdown JizhangAssetGroupsApi::breakdown(const Request& request) const {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("acc"));
    auto children = tags_.children(callerId(request), pathId(request, "root", "标签不存在"));
    // No value means the root cannot be used; an empty list is a valid root without children and
    // passes.
    if (!children) {
        throw Refusal(404, "标签不存在");
    }
    Breakdown result{std::move(*children), assets_.taggedIn(callerId(request), idsOf(named)), {}, {}};
    try {
        for (const TaggedAsset& tagged : result.assets) {
            const AssetFields& fields = tagged.asset.fields;
            // The product can overflow too, so it belongs inside the try. groupOf must read
            // result.children, as the local list has been moved from.
            result.holdings.push_back({{fields.num * fields.price, fields.currency}, groupOf(tagged, result.children)});
        }
        // The count is one above the highest group index, to make room for the untagged group:
        // three children need four groups.
        result.shares = tagShares(result.holdings, result.untagged() + 1, fxRates_.latest());
    } catch (const std::overflow_error&) {
        // Quantities and prices each fit, but a product or sum of absurd ones need not.
        throw Refusal(400, "账户金额过大，无法计算");
    }
    return result;
}

Reply JizhangAssetGroupsApi::tagGroups(const Request& request) {
    const Breakdown split = breakdown(request);
    json groups = json::array();
    // The bound is inclusive so that the untagged group comes last, even when it is empty. Its
    // tag_id of 0 is what groupAssets takes as the child for that group.
    for (std::size_t k = 0; k <= split.untagged(); ++k) {
        const bool tagged = k < split.untagged();
        groups.push_back({{"tag_id", tagged ? split.children[k].id : 0},
                          {"tag_name", tagged ? split.children[k].name : "无标签"},
                          {"rate", split.shares.groupRate[k].text(shareDecimals)},
                          {"total", split.shares.groupWorth[k].text(shownDecimals)}});
    }
    return Reply::ok(std::move(groups));
}

Reply JizhangAssetGroupsApi::groupAssets(const Request& request) {
    const Breakdown split = breakdown(request);
    const std::int64_t child = childTagParam(request, "child");
    std::size_t group = split.untagged();
    if (child != 0) {
        // Only children of the root in the path are searched, so a tag under another root is
        // refused even if the caller may see it.
        const auto found = std::find_if(split.children.begin(), split.children.end(),
                                        [child](const Tag& tag) { return tag.id == child; });
        if (found == split.children.end()) {
            throw Refusal(404, "标签不存在");
        }
        group = static_cast<std::size_t>(found - split.children.begin());
    }
    // Positions are collected instead of assets, so that sorting them leaves assets, holdings and
    // shares aligned.
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < split.holdings.size(); ++i) {
        if (split.holdings[i].group == group) {
            members.push_back(i);
        }
    }
    // Largest worth in CNY first, a debt last; equal ones oldest first.
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
        // The comparison must stay strict: with >= two equal worths would each come before the
        // other, which the sort does not allow.
        return split.shares.holdingWorth[a] > split.shares.holdingWorth[b];
    });
    json rows = json::array();
    for (const std::size_t i : members) {
        const Asset& asset = split.assets[i].asset;
        // The total is in the asset's own currency, unlike the worth sorted by. At 7 CNY to the
        // dollar, 100 USD is listed above 500 CNY.
        rows.push_back({{"id", asset.id},
                        {"name", asset.fields.name},
                        {"total", split.holdings[i].value.amount.text(shownDecimals)},
                        {"currency", asset.fields.currency},
                        {"rate", split.shares.holdingRate[i].text(shareDecimals)}});
    }
    return Reply::ok(std::move(rows));
}

Reply JizhangAssetGroupsApi::financialAssets(const Request& request) {
    // The request names no account; the ids come from the caller's own list, so callerAccounts is
    // not needed.
    const std::vector<Account> own = accounts_.list(callerId(request));
    std::vector<std::string> seen;
    json rows = json::array();
    for (const Asset& asset : assets_.inAccounts(callerId(request), idsOf(own))) {
        const AssetFields& fields = asset.fields;
        // The first asset met with a secid supplies the name and code shown, and later ones are
        // dropped even if named differently. The type is tested first, so other assets never enter
        // `seen`.
        if (fields.itemType == financialItem && std::find(seen.begin(), seen.end(), fields.secid) == seen.end()) {
            seen.push_back(fields.secid);
            rows.push_back({{"name", fields.name}, {"code", fields.sCode}, {"secid", fields.secid}});
        }
    }
    return Reply::ok(std::move(rows));
}

#include "api/jizhang_asset_tags_api.h"

#include "api/jizhang_request.h"
#include "api/jizhang_tags_api.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/asset_store.h"
#include "store/tag_store.h"

#include <algorithm>

namespace {

using nlohmann::json;

// A list of ids inside a JSON object, held to the rules of a body that is one (positive, none
// twice, no longer than `quota`); `none` is the message when it is empty.
std::vector<std::int64_t> idList(const JizhangBody& body, const std::string& name, const std::string& none,
                                 Quota quota, const Quotas& quotas) {
    const json ids = body.array(name);
    if (ids.empty()) {
        throw Refusal(400, none);
    }
    return idArray(ids.dump(), quota, quotas);
}

} // namespace

void JizhangAssetTagsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/assets";
    router.add("GET", base + "/get_tags/:id", [this](const Request& r) { return tagsOfAsset(r); }, loggedIn);
    router.add("POST", base + "/add_tags", [this](const Request& r) { return addTags(r); }, loggedIn);
    router.add("POST", base + "/remove_tag/:acc/:asset/:tag", [this](const Request& r) { return removeTag(r); },
               loggedIn);
}

void JizhangAssetTagsApi::checkAssets(const Request& request, const std::string& accountIdText,
                                      const std::vector<std::int64_t>& assetIds) const {
    const std::vector<Account> named = callerAccounts(accounts_, request, accountIdText);
    refuseUnheldAssets(assetIds, assets_.inAccounts(callerId(request), idsOf(named)));
}

Reply JizhangAssetTagsApi::tagsOfAsset(const Request& request) {
    const auto tagIds = tags_.tagsOfAsset(callerId(request), pathId(request, "id", "资产不存在"));
    if (!tagIds) {
        throw Refusal(404, "资产不存在");
    }
    return Reply::ok(*tagIds);
}

Reply JizhangAssetTagsApi::addTags(const Request& request) {
    const JizhangBody body(request.body);
    const std::vector<std::int64_t> assetIds =
        idList(body, "asset_ids", "请至少选择一条资产", Quota::assetsPerAccount, quotas_);
    const std::vector<std::int64_t> tagIds = idList(body, "tag_ids", "请至少选择一个标签", Quota::tagsPerUser, quotas_);
    checkAssets(request, body.accountIdText("account_id"), assetIds);
    refuseTag(tags_.addLinks(callerId(request), assetIds, tagIds));
    return Reply::ok();
}

// The body repeats the asset id of the path; the path is what counts. Taking off a tag the asset
// does not carry succeeds: the chip the user pressed may be gone already after another change.
Reply JizhangAssetTagsApi::removeTag(const Request& request) {
    const std::int64_t assetId = pathId(request, "asset", "资产不存在");
    checkAssets(request, request.params.at("acc"), {assetId});
    refuseTag(tags_.removeLink(callerId(request), assetId, pathId(request, "tag", "标签不存在")));
    return Reply::ok();
}

#include "api/jizhang_assets_api.h"

#include "api/jizhang_request.h"
#include "api/jizhang_tags_api.h"
#include "domain/clock.h"
#include "domain/refusal.h"
#include "domain/security_id.h"
#include "http/router.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/tag_store.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

using nlohmann::json;

constexpr std::size_t nameMax = 30;  // a security's name is cut to 30 characters by the form
constexpr std::size_t codeMax = 30;
// A suggestion record is a handful of short texts; this leaves ample room.
constexpr std::size_t financeDataMax = 4096;

std::string recordText(const json& record, const std::string& key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

AssetFields assetFields(const JizhangBody& body, std::int64_t accountId) {
    AssetFields fields;
    fields.accountId = accountId;
    const long long itemType = body.integer("item_type");
    if (itemType != financialItem && itemType != otherItem) {
        throw Refusal(400, "资产类型只能是 1（金融资产）或 0（其他资产）");
    }
    fields.itemType = static_cast<int>(itemType);
    fields.name = formName(body.text("name"), "资产名称", nameMax);
    fields.sCode = formRemark(body.text("s_code"), "资产代码", codeMax);
    fields.num = formDecimal(body.text("num"), "持仓数量", storedDecimals);
    if (fields.num < Money::whole(1)) {
        throw Refusal(400, "持仓数量必须大于0");
    }
    // A security's price is the market's, which may carry more decimals than are kept.
    fields.price = formDecimal(body.text("price"), "资产价格", storedDecimals,
                               itemType == financialItem ? ExtraDecimals::rounded : ExtraDecimals::refused);
    const json financeData = body.object("finance_data");
    fields.financeData = financeData.dump();
    if (fields.financeData.size() > financeDataMax) {
        throw Refusal(400, "字段 finance_data 过长");
    }
    if (fields.itemType == otherItem) {
        // The owner's own price, negative for a debt, in the currency they chose.
        fields.currency = formCurrency(body.text("currency"), "资产货币");
        return fields;
    }
    if (!fields.price.isPositive()) {
        throw Refusal(400, "金融资产价格必须大于0");
    }
    fields.secid = recordText(financeData, "QuoteID");
    // The id goes to the market-data service in every price run: one it would refuse is kept out.
    const auto market = heldSecurityMarket(fields.secid);
    if (!market) {
        throw Refusal(400, "证券代码无效");
    }
    // The security's market decides its currency, whatever the form sent.
    fields.market = market->name;
    fields.currency = market->currency;
    return fields;
}

// What balances an asset's value as it enters or leaves the account: "cash" (the account's cash),
// "transfer" (a transfer in or out) or "none". Absent, as from a client that does not offer the
// choice, it is "none": the change counts as profit or loss.
Funding funding(const std::string& text) {
    if (text.empty() || text == "none") {
        return Funding::none;
    }
    if (text == "cash") {
        return Funding::cash;
    }
    if (text == "transfer") {
        return Funding::transfer;
    }
    throw Refusal(400, "字段 funding 只能是 cash、transfer 或 none");
}

// Runs a write whose balancing sums quantities by prices: each fits, but a product of absurd ones
// need not.
template <typename Write>
auto computed(Write&& write) {
    try {
        return write();
    } catch (const std::overflow_error&) {
        throw Refusal(400, "资产金额过大，无法计算");
    }
}

constexpr auto maxId = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());

// The tag ids of a new asset: child tags the user may use, at most one under each root, as the
// chooser keeps them.
std::vector<std::int64_t> assetTagIds(const TagStore& tags, std::int64_t userId, const json& sent,
                                      const Quotas& quotas) {
    if (sent.empty()) {
        return {};
    }
    const std::vector<std::int64_t> ids = idArray(sent.dump(), Quota::tagsPerUser, quotas);
    refuseTag(tags.childTagsRefusal(userId, ids));
    return ids;
}

json assetJson(const TaggedAsset& tagged) {
    const AssetFields& fields = tagged.asset.fields;
    json tags = json::array();
    for (const TagRef& tag : tagged.tags) {
        tags.push_back({{"id", tag.id}, {"name", tag.name}});
    }
    return {{"id", tagged.asset.id},       {"name", fields.name},         {"num", fields.num.exact()},
            {"price", fields.price.exact()}, {"item_type", fields.itemType}, {"currency", fields.currency},
            {"s_code", fields.sCode},        {"secid", fields.secid},       {"tags", std::move(tags)}};
}

json assetRows(const std::vector<TaggedAsset>& assets, const std::function<bool(const TaggedAsset&)>& wanted) {
    json rows = json::array();
    for (const TaggedAsset& asset : assets) {
        if (wanted(asset)) {
            rows.push_back(assetJson(asset));
        }
    }
    return rows;
}

// A field of a bulk-edit row: a decimal text, as the form's field sends it.
std::string rowText(const json& row, const std::string& name) {
    const auto found = row.find(name);
    if (found == row.end() || found->is_null()) {
        return {};
    }
    if (!found->is_string()) {
        throw Refusal(400, "字段 " + name + " 应为文本");
    }
    return found->get<std::string>();
}

// One row of the bulk edit, checked against the stored assets of the accounts named (by id) and
// the ids of the rows before it. A refusal names the row by its position (from 1) and its asset.
AssetEdit assetEdit(const json& row, std::size_t position, const std::unordered_map<std::int64_t, const Asset*>& stored,
                    std::unordered_set<std::int64_t>& earlier) {
    const std::string where = "第" + std::to_string(position) + "行";
    if (!row.is_object()) {
        throw Refusal(400, where + "：应为含 id、num、price 的对象");
    }
    const auto id = row.find("id");
    if (id == row.end() || !id->is_number_unsigned() || id->get<unsigned long long>() == 0 ||
        id->get<unsigned long long>() > maxId) {
        throw Refusal(400, where + "：资产编号应为正整数");
    }
    AssetEdit edit;
    edit.id = id->get<std::int64_t>();
    const auto found = stored.find(edit.id);
    if (found == stored.end()) {
        throw Refusal(404, "资产不存在");
    }
    const Asset* asset = found->second;
    const std::string named = where + "（" + asset->fields.name + "）：";
    if (!earlier.insert(edit.id).second) {
        throw Refusal(400, named + "资产重复");
    }
    try {
        edit.num = formDecimal(rowText(row, "num"), "持仓数量", storedDecimals);
        if (edit.num < Money::whole(1)) {
            throw Refusal(400, "持仓数量必须大于0");
        }
        // A financial asset's price is the price update's: what the row sends is not read.
        edit.price = asset->fields.itemType == otherItem
                         ? formDecimal(rowText(row, "price"), "资产价格", storedDecimals)
                         : asset->fields.price;
        edit.funding = funding(rowText(row, "funding"));
    } catch (const Refusal& refusal) {
        throw Refusal(refusal.code(), named + refusal.what());
    }
    return edit;
}

} // namespace

std::int64_t childTagParam(const Request& request, const std::string& name) {
    return request.params.at(name) == "0" ? 0 : pathId(request, name, "标签不存在");
}

void JizhangAssetsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/assets";
    router.add("POST", base + "/add", [this](const Request& r) { return add(r); }, loggedIn);
    router.add("GET", base + "/bytag/:acc/:tag", [this](const Request& r) { return byTag(r); }, loggedIn);
    router.add("GET", base + "/notag/:acc", [this](const Request& r) { return withoutTags(r); }, loggedIn);
    router.add("POST", base + "/save_all/:acc", [this](const Request& r) { return saveAll(r); }, loggedIn);
    router.add("POST", base + "/del/:acc", [this](const Request& r) { return remove(r); }, loggedIn);
    router.add("GET", base + "/all_secids/:ids", [this](const Request& r) { return securityIds(r); }, loggedIn);
    router.add("POST", base + "/update_all_price/:ids", [this](const Request& r) { return updatePrices(r); }, loggedIn);
}

Reply JizhangAssetsApi::add(const Request& request) {
    const JizhangBody body(request.body);
    const std::vector<Account> named = callerAccounts(accounts_, request, body.accountIdText("account_id"));
    if (named.size() != 1) {
        throw Refusal(400, "请在单个账户中添加资产");
    }
    const AssetFields fields = assetFields(body, named.front().id);
    const std::vector<std::int64_t> tagIds = assetTagIds(tags_, callerId(request), body.array("tag_ids"), quotas_);
    const Funded funded{funding(body.has("funding") ? body.text("funding") : ""), quotas_.transfersPerAccount};
    const auto id = computed(
        [&] { return assets_.add(callerId(request), fields, clock_.now(), tagIds, quotas_.assetsPerAccount, funded); });
    if (!id) {
        throw Refusal(404, "标签不存在");  // deleted since it was checked
    }
    return Reply::ok({{"id", *id}});
}

Reply JizhangAssetsApi::byTag(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("acc"));
    const std::int64_t tagId = childTagParam(request, "tag");
    if (tagId != 0 && !tags_.usableChildTags(callerId(request), {tagId})) {
        throw Refusal(404, "标签不存在");
    }
    const auto carries = [tagId](const TaggedAsset& asset) {
        return tagId == 0 || std::any_of(asset.tags.begin(), asset.tags.end(),
                                         [tagId](const TagRef& tag) { return tag.id == tagId; });
    };
    return Reply::ok(assetRows(assets_.taggedIn(callerId(request), idsOf(named)), carries));
}

Reply JizhangAssetsApi::withoutTags(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("acc"));
    const auto untagged = [](const TaggedAsset& asset) { return asset.tags.empty(); };
    return Reply::ok(assetRows(assets_.taggedIn(callerId(request), idsOf(named)), untagged));
}

Reply JizhangAssetsApi::saveAll(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("acc"));
    const json rows = parseRequestJson(request.body);
    if (rows.is_discarded() || !rows.is_array()) {
        throw Refusal(400, "请求内容应为资产列表");
    }
    checkListLength(rows.size(), Quota::assetsPerAccount, quotas_);
    // Every row is checked before anything is written, so one bad row saves nothing.
    const std::vector<Asset> stored = assets_.inAccounts(callerId(request), idsOf(named));
    std::unordered_map<std::int64_t, const Asset*> storedById;
    for (const Asset& asset : stored) {
        storedById.emplace(asset.id, &asset);
    }
    std::unordered_set<std::int64_t> earlier;
    std::vector<AssetEdit> edits;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        edits.push_back(assetEdit(rows[i], i + 1, storedById, earlier));
    }
    if (!computed([&] { return assets_.saveEdits(callerId(request), edits, clock_.now(), quotas_.transfersPerAccount); })) {
        throw Refusal(404, "资产不存在");  // deleted since it was read
    }
    return Reply::ok();
}

Reply JizhangAssetsApi::remove(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("acc"));
    const std::vector<std::int64_t> ids = idArray(request.body, Quota::assetsPerAccount, quotas_);
    refuseUnheldAssets(ids, assets_.inAccounts(callerId(request), idsOf(named)));
    const auto sent = request.query.find("funding");
    const Funded funded{funding(sent == request.query.end() ? "" : sent->second), quotas_.transfersPerAccount};
    if (!computed([&] { return assets_.remove(callerId(request), ids, clock_.now(), funded); })) {
        throw Refusal(404, "资产不存在");
    }
    return Reply::ok();
}

Reply JizhangAssetsApi::securityIds(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("ids"));
    std::vector<std::string> secids;
    std::unordered_set<std::string> seen;
    for (const Asset& asset : assets_.inAccounts(callerId(request), idsOf(named))) {
        const std::string& secid = asset.fields.secid;
        if (asset.fields.itemType == financialItem && seen.insert(secid).second) {
            secids.push_back(secid);
        }
    }
    json rows = json::array();
    for (const std::string& secid : secids) {
        rows.push_back({{"secid", secid}});
    }
    return Reply::ok(std::move(rows));
}

Reply JizhangAssetsApi::updatePrices(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("ids"));
    const json records = parseRequestJson(request.body);
    if (records.is_discarded() || !records.is_array()) {
        throw Refusal(400, "请求内容应为价格列表");
    }
    std::vector<SecurityPrice> prices;
    for (const json& record : records) {
        if (!record.is_object() || !record.contains("secid") || !record.at("secid").is_string()) {
            throw Refusal(400, "每条价格应带有文本 secid");
        }
        // A price the look-up did not find ("", "-", not a number, 0) keeps the stored one, and a
        // longer one is rounded to what a price may hold.
        const auto price = Money::parseRounded(recordText(record, "price"), storedDecimals);
        if (price && price->isPositive()) {
            prices.push_back({record.at("secid").get<std::string>(), *price});
        }
    }
    assets_.setPrices(callerId(request), idsOf(named), prices);
    return Reply::ok();
}

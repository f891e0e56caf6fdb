#include "api/jizhang_assets_api.h"

#include "api/jizhang_request.h"
#include "domain/clock.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/account_store.h"
#include "store/asset_store.h"

#include <algorithm>
#include <charconv>

namespace {

using nlohmann::json;

constexpr std::size_t nameMax = 30;  // a security's name is cut to 30 characters by the form
constexpr std::size_t codeMax = 30;
// A suggestion record is a handful of short texts; this leaves ample room.
constexpr std::size_t financeDataMax = 4096;

constexpr int financialItem = 1;
constexpr int otherItem = 0;

// Where a security trades: its market number (before the "." of the security id) and the
// suggestion record's `Classify`.
struct Market {
    std::string name;      // "CN", "HK" or "US"
    std::string currency;  // what it is priced in
};

Market marketOf(const std::string& quoteId, const std::string& classify) {
    int number = -1;
    const auto point = quoteId.find('.');
    std::from_chars(quoteId.data(), quoteId.data() + std::min(point, quoteId.size()), number);
    if (classify == "HK" || number == 116 || number == 128) {
        return {"HK", "HKD"};
    }
    if (classify == "UsStock" || number == 105 || number == 106 || number == 107) {
        return {"US", "USD"};
    }
    return {"CN", "CNY"};
}

// A security id: a market number, one ".", and a code.
bool isSecurityId(const std::string& text) {
    const auto point = text.find('.');
    return point != std::string::npos && point > 0 && point + 1 < text.size() &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(point),
                       [](char c) { return c >= '0' && c <= '9'; });
}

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
    if (!isSecurityId(fields.secid)) {
        throw Refusal(400, "金融资产缺少证券代码 QuoteID");
    }
    // The security's market decides its currency, whatever the form sent.
    const Market market = marketOf(fields.secid, recordText(financeData, "Classify"));
    fields.market = market.name;
    fields.currency = market.currency;
    return fields;
}

} // namespace

void JizhangAssetsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/assets";
    router.add("POST", base + "/add", [this](const Request& r) { return add(r); }, loggedIn);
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
    if (!body.array("tag_ids").empty()) {
        throw Refusal(400, "标签功能尚未开放");
    }
    return Reply::ok({{"id", assets_.add(callerId(request), fields, clock_.now())}});
}

Reply JizhangAssetsApi::securityIds(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("ids"));
    std::vector<std::string> secids;
    for (const Asset& asset : assets_.inAccounts(callerId(request), idsOf(named))) {
        const std::string& secid = asset.fields.secid;
        if (asset.fields.itemType == financialItem && std::find(secids.begin(), secids.end(), secid) == secids.end()) {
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

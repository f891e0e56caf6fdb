#include "seed/demo_user.h"

#include "domain/calendar_date.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/fx_rate_store.h"
#include "store/snapshot_store.h"
#include "store/tag_store.h"
#include "store/transfer_store.h"
#include "store/user_store.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// A listed security as the search suggests it; the simulator knows each, so prices update.
struct DemoSecurity {
    const char* name;
    const char* code;
    const char* quoteId;
    const char* typeName;
    const char* classify;
    const char* market;    // "CN", "HK" or "US"
    const char* currency;  // what it trades in
};

struct DemoHolding {
    DemoSecurity security;
    const char* num;
    const char* price;
};

// Something the owner values: a positive price is worth, a negative one a debt.
struct DemoItem {
    const char* name;
    const char* price;
};

const DemoHolding yuanHoldings[] = {
    {{"贵州茅台", "600519", "1.600519", "沪A", "AStock", "CN", "CNY"}, "100", "1650.5"},
    {{"招商银行", "600036", "1.600036", "沪A", "AStock", "CN", "CNY"}, "2000", "34.12"},
    {{"宁德时代", "300750", "0.300750", "深A", "AStock", "CN", "CNY"}, "300", "190.3"},
    {{"腾讯控股", "00700", "116.00700", "港股", "HK", "HK", "HKD"}, "400", "380.2"},
    {{"沪深300ETF", "510300", "1.510300", "基金", "Fund", "CN", "CNY"}, "20000", "3.812"},
    {{"黄金ETF", "518880", "1.518880", "基金", "Fund", "CN", "CNY"}, "5000", "5.405"},
    {{"国债ETF", "511010", "1.511010", "基金", "Fund", "CN", "CNY"}, "200", "130.1"},
    {{"岚溪沪深300指数增强A", "960100", "150.960100", "基金", "OTCFUND", "CN", "CNY"}, "30000", "1.235"},
    {{"岚溪稳健债券A", "960107", "150.960107", "基金", "OTCFUND", "CN", "CNY"}, "50000", "1.057"},
};

const DemoItem yuanItems[] = {
    {"自住房产", "3200000"},
    {"房贷", "-1250000"},
};

const DemoHolding dollarHoldings[] = {
    {{"苹果", "AAPL", "105.AAPL", "美股", "UsStock", "US", "USD"}, "50", "210.5"},
    {{"英伟达", "NVDA", "105.NVDA", "美股", "UsStock", "US", "USD"}, "100", "120.25"},
    {{"可口可乐", "KO", "106.KO", "美股", "UsStock", "US", "USD"}, "80", "63.1"},
};

// A root of the demo user's own, so that the tag screens show one beside the built-in ones.
const char* const ownRoot = "期限";
const char* const ownChildren[] = {"短期", "长期"};

// The child tags of each asset, by asset name, as "root/child". Some assets lack a child of some
// roots, so that every grouping has its "无标签" share.
const std::map<std::string, std::vector<std::string>> demoTags{
    {"贵州茅台", {"资产类别/股票", "市场/A股", "风险/中", "期限/长期"}},
    {"招商银行", {"资产类别/股票", "市场/A股", "风险/中"}},
    {"宁德时代", {"资产类别/股票", "市场/A股", "风险/高"}},
    {"腾讯控股", {"资产类别/股票", "市场/港股", "风险/高", "期限/长期"}},
    {"沪深300ETF", {"资产类别/股票", "市场/A股", "风险/中"}},
    {"黄金ETF", {"资产类别/商品", "风险/中"}},
    {"国债ETF", {"资产类别/债券", "风险/低", "期限/短期"}},
    {"岚溪沪深300指数增强A", {"资产类别/股票", "风险/中", "期限/长期"}},
    {"岚溪稳健债券A", {"资产类别/债券", "风险/低"}},
    {"自住房产", {"资产类别/房产", "风险/低", "期限/长期"}},
    {"苹果", {"资产类别/股票", "市场/美股", "风险/中"}},
    {"英伟达", {"资产类别/股票", "市场/美股", "风险/高"}},
    {"可口可乐", {"资产类别/股票", "市场/美股"}},
};

Money amount(const char* text) {
    return *Money::parse(text);
}

// The day `monthsBack` months before `today`'s month, on `dayOfMonth` (1..28, so that it exists).
std::string monthDay(sys_days today, int monthsBack, unsigned dayOfMonth) {
    const year_month_day date{today};
    return isoDate(sys_days{(date.year() / date.month() - months{monthsBack}) / day{dayOfMonth}});
}

void addHolding(AssetStore& assets, std::int64_t userId, std::int64_t accountId, const DemoHolding& holding,
                std::int64_t now) {
    const DemoSecurity& security = holding.security;
    AssetFields fields;
    fields.accountId = accountId;
    fields.name = security.name;
    fields.sCode = security.code;
    fields.num = amount(holding.num);
    fields.price = amount(holding.price);
    fields.itemType = 1;
    fields.currency = security.currency;
    fields.secid = security.quoteId;
    fields.market = security.market;
    fields.financeData = nlohmann::json{{"Name", security.name},
                                        {"Code", security.code},
                                        {"QuoteID", security.quoteId},
                                        {"SecurityTypeName", security.typeName},
                                        {"Classify", security.classify}}
                             .dump();
    assets.add(userId, fields, now);
}

void addItem(AssetStore& assets, std::int64_t userId, std::int64_t accountId, const DemoItem& item, std::int64_t now) {
    AssetFields fields;
    fields.accountId = accountId;
    fields.name = item.name;
    fields.num = Money::whole(1);
    fields.price = amount(item.price);
    fields.itemType = 0;
    fields.currency = "CNY";
    fields.financeData = "{}";
    assets.add(userId, fields, now);
}

void tagAssets(Database& database, const AssetStore& assets, std::int64_t userId,
               const std::vector<std::int64_t>& accountIds, std::int64_t now) {
    TagStore tags(database);
    const std::int64_t root = tags.add(userId, 0, ownRoot, now).id;
    for (const char* child : ownChildren) {
        tags.add(userId, root, child, now);
    }
    std::map<std::string, std::int64_t> tagIds;
    for (const TagTreeRoot& each : tags.tree(userId)) {
        for (const Tag& child : each.children) {
            tagIds[each.root.name + "/" + child.name] = child.id;
        }
    }
    for (const Asset& asset : assets.inAccounts(userId, accountIds)) {
        const auto found = demoTags.find(asset.fields.name);
        if (found == demoTags.end()) {
            continue;
        }
        std::vector<std::int64_t> childIds;
        for (const std::string& path : found->second) {
            childIds.push_back(tagIds.at(path));
        }
        tags.addLinks(userId, {asset.id}, childIds);
    }
}

// The demo's transfers, each entered once and counted again in the snapshot after its date.
std::vector<TransferFields> demoTransfers(std::int64_t yuan, std::int64_t dollar, sys_days today) {
    const auto transfer = [](std::int64_t accountId, int changeType, const char* money, const char* currency,
                             std::string date, const char* mark) {
        return TransferFields{accountId, changeType, amount(money), currency, std::move(date), mark};
    };
    // The twelve months before this one, so that nothing is dated after today: savings in and the
    // loan's instalment out each month, dollars in every other month, and a holiday out.
    std::vector<TransferFields> all;
    for (int back = 12; back >= 1; --back) {
        all.push_back(transfer(yuan, 1, "12000", "CNY", monthDay(today, back, 5), "工资结余"));
        all.push_back(transfer(yuan, 2, "6800.5", "CNY", monthDay(today, back, 20), "房贷月供"));
        if (back % 2 == 0) {
            all.push_back(transfer(dollar, 1, "1500", "USD", monthDay(today, back, 12), "换汇转入"));
        }
    }
    all.push_back(transfer(yuan, 2, "18000", "CNY", monthDay(today, 7, 15), "暑期旅行"));
    all.push_back(transfer(dollar, 2, "3000", "USD", monthDay(today, 4, 25), "转回人民币账户"));
    return all;
}

constexpr int snapshotWeeks = 52;

// The values of a weekly path from what the first snapshot was paid in: each week the value, with
// the week's inflows, grows by `drift` plus a fixed walk of up to ±2% seeded by `seed`, and the
// week's outflows leave at its end, as the time-weighted return counts them.
std::vector<double> weeklyPath(const std::vector<AccountSnapshot>& snapshots, double drift, std::uint32_t seed) {
    std::minstd_rand walk(seed);
    std::vector<double> values;
    for (const AccountSnapshot& snapshot : snapshots) {
        const double in = snapshot.inflow.toDouble();
        const double out = snapshot.outflow.toDouble();
        if (values.empty()) {
            values.push_back(in - out);
            continue;
        }
        const double noise = static_cast<double>(static_cast<int>(walk() % 401) - 200) / 10000;
        values.push_back((values.back() + in) * (1 + drift + noise) - out);
    }
    return values;
}

// A year of Saturday snapshots of the account, those from its opening date on, the last on the
// latest Saturday before today (a run of the snapshot job today adds today's rather than replacing
// a seeded one). Each holds the transfers dated since the one before: the first also the opening
// and everything before it, the last also any dated after it, so that every transfer is counted
// once. The first is worth what was paid in and the last what the account is worth now, with a
// weekly path between (weeklyPath, its drift found by bisection), so that the chart's return and
// the account's profit tell the same story.
std::vector<AccountSnapshot> demoSnapshots(const Account& account, const std::vector<TransferFields>& transfers,
                                           Money netAssets, const std::map<std::string, Money>& rates,
                                           sys_days today) {
    const std::string& currency = account.fields.initCurrency;
    const sys_days yesterday = today - days{1};
    const sys_days lastSaturday = yesterday - (weekday(yesterday) - Saturday);
    std::vector<AccountSnapshot> snapshots;
    for (int week = snapshotWeeks; week >= 0; --week) {
        const std::string date = isoDate(lastSaturday - weeks{week});
        if (date < account.fields.initAmountDate) {
            continue;
        }
        const std::string after = snapshots.empty() ? std::string() : snapshots.back().date;
        std::vector<CurrencyAmount> in;
        std::vector<CurrencyAmount> out;
        if (snapshots.empty()) {
            in.push_back({account.fields.initAmount, currency});
        }
        for (const TransferFields& transfer : transfers) {
            const bool since = transfer.createTime > after && (transfer.createTime <= date || week == 0);
            if (transfer.accountId == account.id && since) {
                (transfer.changeType == 1 ? in : out).push_back({transfer.amount, transfer.currency});
            }
        }
        snapshots.push_back({account.id, date, currency, Money(), sumIn(in, rates, currency).rounded(2),
                             sumIn(out, rates, currency).rounded(2)});
    }
    const auto seed = static_cast<std::uint32_t>(account.id);
    const double target = netAssets.toDouble();
    // The last value grows with the drift while the path stays above zero, as the demo's does.
    double low = -0.05;
    double high = 0.05;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (weeklyPath(snapshots, middle, seed).back() < target ? low : high) = middle;
    }
    const std::vector<double> values = weeklyPath(snapshots, (low + high) / 2, seed);
    for (std::size_t i = 0; i + 1 < snapshots.size(); ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "%.4f", values[i]);
        snapshots[i].netAssets = *Money::parseRounded(text, 2);
    }
    snapshots.back().netAssets = netAssets;
    return snapshots;
}

} // namespace

void seedDemoUser(Database& database, std::int64_t now) {
    UserStore users(database);
    if (users.byId(1)) {
        return;
    }
    const User user = users.findOrCreate(demoTelephone, now);
    users.setNickname(user.id, "岚溪演示");
    users.setStaff(demoTelephone, true);

    const sys_days today = localDate(now);
    // The opening amounts are what the holdings, the house less its loan included, were worth a
    // year ago, so the profit shown is a year's plausible gain rather than the house itself.
    AccountStore accounts(database);
    const std::int64_t yuan =
        accounts.add(user.id, {"招商银行储蓄", amount("2600000"), monthDay(today, 12, 1), "CNY", "工资卡与家庭理财"}, now,
                     noQuota, Opening::holdings);
    const std::int64_t dollar =
        accounts.add(user.id, {"美股账户", amount("20000"), monthDay(today, 12, 1), "USD", "美股长期持有"}, now,
                     noQuota, Opening::holdings);

    AssetStore assets(database);
    for (const DemoHolding& holding : yuanHoldings) {
        addHolding(assets, user.id, yuan, holding, now);
    }
    for (const DemoItem& item : yuanItems) {
        addItem(assets, user.id, yuan, item, now);
    }
    for (const DemoHolding& holding : dollarHoldings) {
        addHolding(assets, user.id, dollar, holding, now);
    }
    tagAssets(database, assets, user.id, {yuan, dollar}, now);

    TransferStore transfers(database);
    const std::vector<TransferFields> demo = demoTransfers(yuan, dollar, today);
    // Recorded a second before the snapshots that count them: the snapshot job counts transfers
    // recorded from the second of the previous snapshot on.
    for (const TransferFields& transfer : demo) {
        transfers.add(user.id, transfer, now - 1);
    }

    const FxRateStore fxRates(database);
    const AccountFigures figures(assets, transfers, fxRates);
    SnapshotStore snapshots(database);
    for (const Account& account : accounts.list(user.id)) {
        const Money netAssets = *Money::parse(figures.totals(user.id, {account}, account.fields.initCurrency).jzc);
        snapshots.put(user.id, demoSnapshots(account, demo, netAssets, fxRates.latest(), today), now);
    }
}

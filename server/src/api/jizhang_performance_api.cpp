#include "api/jizhang_performance_api.h"

#include "api/jizhang_request.h"
#include "domain/account_ids.h"
#include "domain/calendar_date.h"
#include "domain/chart_json.h"
#include "domain/performance.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/fx_rate_store.h"
#include "store/index_store.h"
#include "store/snapshot_store.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <string_view>

namespace {

using nlohmann::json;

// The indices offered to compare with, by code in the order shown; those missing from the
// universe are left out. The first is ticked when the card opens.
constexpr std::array<const char*, 10> benchmarkCodes{"000300", "000001", "000905", "399006", "000852",
                                                     "HSI",    "SPX",    "NDX",    "H11077", "AU9999"};

// As many lines as the chart can tell apart.
constexpr std::size_t maxBenchmarks = 10;

// A range end: "" for an open end (absent, null or ""), otherwise a "yyyy-MM-dd" date.
std::string rangeEnd(const JizhangBody& body, const std::string& name) {
    const std::string text = body.has(name) ? body.text(name) : std::string();
    if (!text.empty() && !parseIsoDate(text)) {
        throw Refusal(400, "日期格式应为 yyyy-MM-dd");
    }
    return text;
}

RateType rateType(const JizhangBody& body) {
    const std::string text = body.has("rate_type") ? body.text("rate_type") : std::string();
    if (text == "twr") {
        return RateType::timeWeighted;
    }
    if (text == "mwr") {
        return RateType::moneyWeighted;
    }
    throw Refusal(400, "收益率类型应为 twr 或 mwr");
}

// The account ids, each a text naming one account, as one account id text that callerAccounts
// checks whole (ids given twice included).
std::string accountIdText(const JizhangBody& body) {
    const json ids = body.array("account_ids");
    if (ids.empty()) {
        throw Refusal(400, "请选择账户");
    }
    std::string joined;
    for (const json& id : ids) {
        if (!id.is_string() || parseAccountIds(id.get<std::string>()).size() != 1) {
            throw Refusal(400, "账户编号应为文本，每项一个账户");
        }
        joined += (joined.empty() ? "" : ",") + id.get<std::string>();
    }
    return joined;
}

// The indices named by bdid, in the order given.
std::vector<IndexSummary> benchmarks(const JizhangBody& body, const IndexStore& indices) {
    const json bdids = body.array("base_bdids");
    if (bdids.size() > maxBenchmarks) {
        throw Refusal(400, "比较基准最多选择 " + std::to_string(maxBenchmarks) + " 个");
    }
    const std::vector<IndexSummary> universe = indices.summaries();
    std::vector<IndexSummary> named;
    std::set<long long> seen;
    for (const json& bdid : bdids) {
        const auto found = bdid.is_number_integer()
                               ? std::find_if(universe.begin(), universe.end(),
                                              [&](const IndexSummary& index) { return index.bdid == bdid.get<long long>(); })
                               : universe.end();
        if (found == universe.end() || !seen.insert(found->bdid).second) {
            throw Refusal(400, "比较基准不存在或重复：" + bdid.dump());
        }
        named.push_back(*found);
    }
    return named;
}


} // namespace

void JizhangPerformanceApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/performance";
    router.add("GET", base + "/get_baselist", [this](const Request& r) { return baselines(r); }, loggedIn);
    router.add("POST", base + "/chart", [this](const Request& r) { return chart(r); }, loggedIn);
}

Reply JizhangPerformanceApi::baselines(const Request&) {
    const std::vector<IndexSummary> universe = indices_.summaries();
    json rows = json::array();
    for (const char* code : benchmarkCodes) {
        const auto found =
            std::find_if(universe.begin(), universe.end(), [&](const IndexSummary& index) { return index.code == code; });
        if (found != universe.end()) {
            const bool first = std::string_view(code) == benchmarkCodes.front();
            rows.push_back({{"bdid", found->bdid}, {"name", found->name}, {"checked", first}});
        }
    }
    return Reply::ok(std::move(rows));
}

Reply JizhangPerformanceApi::chart(const Request& request) {
    const JizhangBody body(request.body);
    const std::vector<Account> named = callerAccounts(accounts_, request, accountIdText(body));
    const RateType type = rateType(body);
    const std::string begin = rangeEnd(body, "begin_date");
    const std::string end = rangeEnd(body, "end_date");
    const std::vector<IndexSummary> indices = benchmarks(body, indices_);

    std::vector<PerformancePoint> points;
    try {
        points = combineSnapshots(snapshots_.inRange(callerId(request), idsOf(named), begin, end),
                                  fxRates_.history(), named.size() > 1);
    } catch (const std::overflow_error&) {
        // Each snapshot fits, but merged amounts of absurd size need not.
        throw Refusal(400, "账户金额过大，无法计算");
    }
    if (points.size() < 2) {
        return Reply::ok(chartJson(ReturnsChart{}));
    }
    // Benchmarks from the Monday of the first point's week, whose close shares the week with it.
    const std::string from = isoDate(mondayOfWeek(points.front().date));
    std::vector<NamedSeries> series;
    for (const IndexSummary& index : indices) {
        series.push_back({index.name, prices_.weeklyCloses(index.secid, from, points.back().date)});
    }
    return Reply::ok(chartJson(performanceChart(points, type, series)));
}

/*
 * Answers the index screens: a paged list, one index in detail, return charts for one or several
 * indices, and a portfolio backtest. Handlers look indices up in the store or in a Universe built
 * for that request, and refuse bad input with 400 or 404. Charts share one path: weekly closes are
 * read for each index into a NamedSeries, then worked into a chart and written as JSON. Nothing is
 * cached here between requests, so a lookup by bdid works on summaries read for that request.
 */
#include "api/index_api.h"

#include "api/json_body.h"
#include "domain/calendar_date.h"
#include "domain/chart_json.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "domain/refusal.h"
#include "domain/returns.h"
#include "http/router.h"
#include "store/index_store.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <set>

namespace {

using nlohmann::json;

// Most indices one comparison or backtest may name: more than the universe holds today, few
// enough that one request cannot read every close of a large one.
constexpr std::size_t maxSeries = 100;
constexpr int maxPage = 100;

json figure(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

json optionalText(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

// The decimal a JSON number spells, exactly. The parser keeps a number as the nearest double; the
// shortest text that reads back as that double has the digits sent for every number of at most
// 15 significant digits, and for every number written as the shortest form of a double, as the
// client writes its weights. Beyond Money's 9 decimals the figure is rounded there.
std::optional<Money> spelledDecimal(const json& number) {
    char text[400];  // the longest fixed notation of a double has some 330 characters
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // double, so a weight sent as 79.4 comes out as "79.4".
    const auto [end, error] = std::to_chars(text, text + sizeof text, number.get<double>(), std::chars_format::fixed);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return Money::parseRounded(std::string_view(text, end - text), Money::scale);
}

// A range end: "" for an open end, otherwise a "yyyy-MM-dd" date.
std::string rangeEnd(const std::string& text) {
    if (!text.empty() && !parseIsoDate(text)) {
        throw Refusal(400, "日期格式应为 yyyy-MM-dd");
    }
    return text;
}

std::string queryRangeEnd(const Request& request, const std::string& name) {
    const auto found = request.query.find(name);
    return rangeEnd(found == request.query.end() ? std::string() : found->second);
}

// A request body: its texts read through JsonBody, which first refuses a body that is not a JSON
// object, and the same object for the numbers and lists.
struct Body {
    // `object` refers into `texts`, so `texts` must be declared first, as members are initialised
    // in that order, and the reference must not outlive this Body.
    explicit Body(const Request& request) : texts(request.body), object(texts.object()) {}
    JsonBody texts;
    const json& object;
};

// Null for a field that is missing or JSON null, so that callers treat the two alike. The pointer
// leads into `body` and lives no longer than it.
const json* field(const json& body, const std::string& name) {
    const auto found = body.find(name);
    return found == body.end() || found->is_null() ? nullptr : &*found;
}

// Accepts integers only: 20 passes, 20.0 and "20" do not. A number above the long long range turns
// negative in get, which the callers' minimums of 0 and 1 then refuse.
long long wholeNumber(const json* value, long long min, long long max, const std::string& refusal) {
    if (value == nullptr || !value->is_number_integer() || value->get<long long>() < min ||
        value->get<long long>() > max) {
        throw Refusal(400, refusal);
    }
    return value->get<long long>();
}

// A missing or null list reads as empty; whether that is allowed is up to the caller. `empty` is
// static because a reference to it is returned.
const json& list(const json& body, const std::string& name) {
    static const json empty = json::array();
    const json* value = field(body, name);
    if (value == nullptr) {
        return empty;
    }
    if (!value->is_array()) {
        throw Refusal(400, "字段 " + name + " 应为列表");
    }
    if (value->size() > maxSeries) {
        throw Refusal(400, "一次最多选择 " + std::to_string(maxSeries) + " 个指数");
    }
    return *value;
}

// Every index by bdid, for requests that name indices by it.
class Universe {
public:
    // Loads the summaries once, so naming many indices costs one read of the store. The map does
    // not change afterwards, so the references and pointers it hands out stay good as long as the
    // Universe lives.
    explicit Universe(const IndexStore& store) {
        for (IndexSummary& summary : store.summaries()) {
            byBdid_.emplace(summary.bdid, std::move(summary));
        }
    }

    // The index a request body names; an id that is not a known index is refused.
    const IndexSummary& named(const json& bdid) const {
        // A text such as "12" is treated as an unknown id, and dump() shows it in the refusal as
        // sent, quotes included; an id missing from a holding shows as null.
        const auto found = bdid.is_number_integer() ? byBdid_.find(bdid.get<long long>()) : byBdid_.end();
        if (found == byBdid_.end()) {
            throw Refusal(400, "指数不存在：" + bdid.dump());
        }
        return found->second;
    }

    // Leaves the refusal to the caller: the path route answers 404, where a bad id in a body gets
    // 400.
    const IndexSummary* find(long long bdid) const {
        const auto found = byBdid_.find(bdid);
        return found == byBdid_.end() ? nullptr : &found->second;
    }

private:
    std::map<long long, IndexSummary> byBdid_;
};

} // namespace

void IndexApi::registerRoutes(Router& router, const std::string& prefix) {
    const std::string base = prefix + "/touzi/zhishu";
    router.add("POST", base + "/query", [this](const Request& r) { return query(r); });
    router.add("GET", base + "/get/:code/:provider", [this](const Request& r) { return detail(r); });
    router.add("GET", base + "/get_shouyili/:bdid", [this](const Request& r) { return returns(r); });
    router.add("GET", base + "/simple_list", [this](const Request& r) { return simpleList(r); });
    router.add("POST", base + "/get_shouyili_list", [this](const Request& r) { return returnsList(r); });
    router.add("POST", prefix + "/touzi/zuhe/huice", [this](const Request& r) { return backtest(r); });
}

NamedSeries IndexApi::series(const IndexSummary& index, const std::string& begin, const std::string& end) {
    return NamedSeries{index.name, prices_.weeklyCloses(index.secid, begin, end)};
}

Reply IndexApi::query(const Request& request) {
    // Copied out, since the temporary Body, which owns the object, is gone at the end of this
    // statement.
    const json body = Body(request).object;
    const json* limitField = field(body, "limit");
    const int limit = limitField == nullptr
                          ? maxPage
                          : static_cast<int>(wholeNumber(limitField, 1, maxPage, "limit 应为 1 到 100 之间的整数"));
    const json* lastIdField = field(body, "last_id");
    const long long lastId =
        lastIdField == nullptr ? 0 : wholeNumber(lastIdField, 0, std::numeric_limits<long long>::max(), "last_id 应为非负整数");
    // One row more than asked tells whether another page follows.
    std::vector<IndexRecord> records = indices_.page(lastId, limit + 1);
    // With limit 20 the store is asked for 21 rows: 21 back means another page follows, and the
    // extra row is cut off below; 20 or fewer means this is the last.
    const bool hasNext = records.size() > static_cast<std::size_t>(limit);
    records.resize(std::min(records.size(), static_cast<std::size_t>(limit)));
    json rows = json::array();
    for (const IndexRecord& record : records) {
        json row{{"bdid", record.bdid}, {"name", record.name}, {"code", record.code}, {"provider", record.provider},
                 {"zxbgq", optionalText(record.zxbgq)}};
        // Keys and figures are matched by position, so the two must keep the same order. A figure
        // without a value goes out as null, not left out.
        for (std::size_t i = 0; i < listFigureKeys.size(); ++i) {
            row[listFigureKeys[i]] = figure(record.figures[i]);
        }
        rows.push_back(std::move(row));
    }
    Reply reply = Reply::ok(std::move(rows));
    reply.hasNext = hasNext;
    return reply;
}

Reply IndexApi::detail(const Request& request) {
    const auto record = indices_.find(request.params.at("code"), request.params.at("provider"));
    if (!record) {
        throw Refusal(404, "指数不存在");
    }
    json constituents = json::array();
    for (const IndexConstituent& row : record->constituents) {
        json item{{"stock_name", row.stockName}, {"stock_code", row.stockCode}, {"baogaoqi", optionalText(row.baogaoqi)},
                  {"weight", figure(row.weight)}};
        for (std::size_t i = 0; i < constituentFigureKeys.size(); ++i) {
            item[constituentFigureKeys[i]] = figure(row.figures[i]);
        }
        constituents.push_back(std::move(item));
    }
    json funds = json::array();
    for (const IndexFund& row : record->funds) {
        funds.push_back({{"name", row.name}, {"code", row.code}, {"xs_cost", figure(row.xsCost)},
                         {"guimo", figure(row.guimo)}, {"type", optionalText(row.type)}});
    }
    // The chart opens on the last year, as the screen's own range buttons count it.
    const std::chrono::sys_days today{std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{clock_.now()}})};
    const IndexSummary summary{record->bdid, record->name, record->code, record->secid};
    // Starts 365 days back with an open end: on 2024-03-01 that is 2023-03-02, as the leap day
    // counts too. The day is taken in UTC, the calendar of sys_days.
    const ReturnsChart lastYear = returnsChart(alignWeekly({series(summary, isoDate(today - std::chrono::days{365}), "")}));
    json info{{"bdid", record->bdid},          {"name", record->name},     {"code", record->code},
              {"provider", record->provider},  {"category", record->category}, {"change_type", record->changeType},
              {"site", record->site},          {"digest", record->digest}, {"hangye_data", record->hangyeData}};
    return Reply::ok({{"info", std::move(info)},
                      {"chengfenguList", std::move(constituents)},
                      {"founds", std::move(funds)},
                      {"syl_week", chartJson(lastYear)}});
}

Reply IndexApi::returns(const Request& request) {
    const std::string& text = request.params.at("bdid");
    long long bdid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bdid);
    const Universe universe(indices_);
    // from_chars must use up the whole text: "12" is looked up, while "12a", an empty text and a
    // number too large for long long get the same 404 as an unknown id.
    const IndexSummary* index = error == std::errc() && end == text.data() + text.size() ? universe.find(bdid) : nullptr;
    if (index == nullptr) {
        throw Refusal(404, "指数不存在");
    }
    const std::string begin = queryRangeEnd(request, "begin_date");
    return Reply::ok(chartJson(returnsChart(alignWeekly({series(*index, begin, queryRangeEnd(request, "end_date"))}))));
}

Reply IndexApi::simpleList(const Request&) {
    json rows = json::array();
    for (const IndexSummary& index : indices_.summaries()) {
        rows.push_back({{"bdid", index.bdid}, {"name", index.name}, {"code", index.code}});
    }
    return Reply::ok(std::move(rows));
}

Reply IndexApi::returnsList(const Request& request) {
    const Body body(request);
    const std::string begin = rangeEnd(body.texts.optionalText("begin_date"));
    const std::string end = rangeEnd(body.texts.optionalText("end_date"));
    const Universe universe(indices_);
    std::vector<NamedSeries> all;
    for (const json& bdid : list(body.object, "bdids")) {
        all.push_back(series(universe.named(bdid), begin, end));
    }
    return Reply::ok(chartJson(returnsChart(alignWeekly(all))));
}

// Checks the holdings one by one and then their total, adds the comparison indices, and reads
// closes only after all checks have passed, so a refused portfolio costs no price reads.
Reply IndexApi::backtest(const Request& request) {
    const Body body(request);
    const std::string begin = rangeEnd(body.texts.optionalText("begin_date"));
    const std::string end = rangeEnd(body.texts.optionalText("end_date"));
    const json& holdings = list(body.object, "bd_list");
    if (holdings.empty()) {
        throw Refusal(400, "组合为空");
    }
    const Universe universe(indices_);
    std::vector<const IndexSummary*> indices;
    std::vector<double> weights;
    std::set<long long> held;
    // Compared as the decimals sent, so that 79.4 + 12.2 + 8.4 is 100 and 100.000001 is above it.
    const Money least = Money::whole(1);
    const Money most = Money::whole(100);
    Money sum;
    for (const json& holding : holdings) {
        if (!holding.is_object()) {
            throw Refusal(400, "bd_list 的每项应为 {bdid, weight}");
        }
        const IndexSummary& index = universe.named(holding.value("bdid", json()));
        // insert reports false when the bdid is already held, so one index cannot be split over
        // two entries.
        if (!held.insert(index.bdid).second) {
            throw Refusal(400, "标的重复：" + index.name);
        }
        const json weight = holding.value("weight", json());
        const std::optional<Money> decimal = weight.is_number() ? spelledDecimal(weight) : std::nullopt;
        // Both bounds are inclusive: 1 and 100 pass, 0.99 and 100.01 do not, and neither does a
        // weight that is missing or not a number.
        if (!decimal || *decimal < least || *decimal > most) {
            throw Refusal(400, index.name + "：比例必须在1-100之间");
        }
        indices.push_back(&index);
        // The double goes into the chart; the decimal serves the checks alone.
        weights.push_back(weight.get<double>());
        sum += *decimal;
    }
    // Only the upper bound is enforced: a total below 100, such as a single holding of 60, is
    // accepted.
    if (sum > most) {
        throw Refusal(400, "组合总比例超出100");
    }
    for (const json& bdid : list(body.object, "base_bdids")) {
        // Appended after the holdings, so weights[i] belongs to indices[i] and the series beyond
        // weights.size() are the comparisons: 3 holdings and 2 base ids give 5 series and 3
        // weights. These ids may repeat a holding.
        indices.push_back(&universe.named(bdid));
    }
    std::vector<NamedSeries> all;
    for (const IndexSummary* index : indices) {
        all.push_back(series(*index, begin, end));
    }
    return Reply::ok(chartJson(backtestChart(all, weights)));
}

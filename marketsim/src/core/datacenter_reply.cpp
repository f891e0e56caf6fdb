/*
 * Answers the northbound history query with invented figures. It checks the parameters, works out
 * which trading days have been published, and writes one page of them as JSON, counting back from
 * the newest. Each record depends on its day's index alone, so a day shows the same numbers on
 * whichever page it appears.
 */
#include "core/datacenter_reply.h"

#include "core/seeded_noise.h"
#include "core/trading_calendar.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {

using nlohmann::json;

// An absent parameter passes; only a different value is refused.
void requireValue(const Query& query, std::string_view key, std::string_view expected) {
    const auto value = query.get(key);
    if (value && *value != expected) {
        throw std::invalid_argument(std::string(key) + " must be " + std::string(expected) + ", got \"" +
                                    std::string(*value) + "\"");
    }
}

double millions(double value) {
    return std::round(value * 100) / 100;
}

json dayRecord(int index) {
    static const std::uint64_t seed = seeded_noise::fnv1a("northbound");
    const auto salt = static_cast<std::uint64_t>(index);
    // Each day owns two salts, the even one for turnover and the odd one for the net amount, so no
    // two draws share one.
    const double dealt = 110000 * std::exp(0.25 * seeded_noise::normal(seed, salt * 2));
    const double net = 3000 * seeded_noise::normal(seed, salt * 2 + 1);
    // Solves bought + sold = dealt and bought - sold = net: 110000 dealt and 3000 net give 56500
    // bought and 53500 sold.
    const double bought = (dealt + net) / 2;
    return {{"MUTUAL_TYPE", "005"},
            {"TRADE_DATE", TradingCalendar::mainland().dateOf(index).iso() + " 00:00:00"},
            {"NET_DEAL_AMT", millions(net)},
            {"BUY_AMT", millions(bought)},
            {"SELL_AMT", millions(bought - net)},
            {"DEAL_AMT", millions(dealt)}};
}

int lastPublishedIndex(LocalTime now) {
    const TradingCalendar& calendar = TradingCalendar::mainland();
    const int index = calendar.indexOnOrBefore(now.date);
    // Before 15:00 on a trading day, today has no record yet. On other days the index already
    // points to the last trading day.
    const bool todayOpen = calendar.isTradingDay(now.date) && now.minuteOfDay < 15 * 60;
    return todayOpen ? index - 1 : index;
}

} // namespace

std::string northboundReply(const Query& query, LocalTime now) {
    if (query.require("reportName") != "RPT_MUTUAL_DEALHISTORY_NEW") {
        throw std::invalid_argument("unknown reportName \"" + std::string(query.require("reportName")) + "\"");
    }
    requireValue(query, "sortColumns", "TRADE_DATE");
    requireValue(query, "sortTypes", "-1");
    const auto pageSize = static_cast<int>(query.integer("pageSize", 50, 1, 500));
    const auto pageNumber = static_cast<int>(query.integer("pageNumber", 1, 1, 100000));

    const int newest = lastPublishedIndex(now);
    const int oldest = TradingCalendar::mainland().indexOnOrBefore(CivilDate::fromYmd(2014, 11, 17));
    // A clock set before the opening day would make this negative; 0 sends it to the empty reply.
    const int count = std::max(0, newest - oldest + 1);
    const int skip = (pageNumber - 1) * pageSize;
    if (skip >= count) {
        return json{{"version", nullptr}, {"result", nullptr}, {"success", false}, {"message", "返回数据为空"},
                    {"code", 9201}}
            .dump();
    }
    json data = json::array();
    // With 50 to a page, page 2 runs from newest - 50 down to newest - 99, or stops at oldest.
    for (int index = newest - skip; index >= oldest && index > newest - skip - pageSize; --index) {
        data.push_back(dayRecord(index));
    }
    // Rounds up: 101 records at 50 to a page make 3 pages.
    const int pages = (count + pageSize - 1) / pageSize;
    return json{{"version", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
                {"result", {{"pages", pages}, {"data", std::move(data)}, {"count", count}}},
                {"success", true},
                {"message", "ok"},
                {"code", 0}}
        .dump();
}

/*
 * Routes a request target to the function that builds its reply. answer splits path from query and
 * turns std::invalid_argument, thrown while parsing or building, into a 400 reply; route picks the
 * builder by exact path. Builders that need prices share one MarketData, so its caches carry over
 * between requests.
 */
#include "core/market_service.h"

#include "core/datacenter_reply.h"
#include "core/history_replies.h"
#include "core/query.h"
#include "core/quote_replies.h"
#include "core/suggest_reply.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

SimReply failure(int status, const std::string& reason) {
    // Reasons quote what the client sent, which need not be valid UTF-8.
    const nlohmann::json body{{"error", reason}};
    // With the replace handler, invalid bytes become U+FFFD; the default handler would throw out
    // of dump.
    return {status, "application/json; charset=utf-8", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

} // namespace

MarketService::MarketService(SimClock clock) : clock_(clock) {}

SimReply MarketService::answer(std::string_view target) {
    const auto mark = target.find('?');
    // Without a question mark, mark is npos and substr takes the whole target.
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    try {
        return route(path, query);
    } catch (const std::invalid_argument& error) {
        return failure(400, error.what());
    }
}

SimReply MarketService::route(std::string_view path, std::string_view rawQuery) {
    // Read once per request, so that the builder works from a single moment.
    const LocalTime now = clock_.now();
    if (path == "/api/qt/ulist.np/get") {
        return {200, "application/json; charset=utf-8", quoteListReply(Query::parse(rawQuery), market_, now)};
    }
    if (path == "/api/qt/stock/get") {
        return {200, "application/json; charset=utf-8", singleQuoteReply(Query::parse(rawQuery), market_, now)};
    }
    if (path == "/api/qt/stock/kline/get") {
        return {200, "application/json; charset=utf-8", dailyKlinesReply(Query::parse(rawQuery), market_, now)};
    }
    if (path == "/api/qt/stock/fflow/kline/get") {
        return {200, "application/json; charset=utf-8", fundFlowReply(Query::parse(rawQuery), market_, now)};
    }
    if (path == "/api/data/v1/get") {
        // The data centre labels its JSON as text; clients must decode it regardless.
        return {200, "text/plain;charset=UTF-8", northboundReply(Query::parse(rawQuery), now)};
    }
    if (path == "/api/suggest/get") {
        return {200, "application/json; charset=utf-8", suggestReply(Query::parse(rawQuery), market_.catalogue())};
    }
    // Returned rather than thrown, since answer would turn a std::invalid_argument into a 400.
    return failure(404, "no such path: " + std::string(path));
}

#pragma once

#include "core/market_data.h"
#include "core/sim_clock.h"
#include "core/sim_reply.h"

#include <string_view>

// The seven request kinds of the market-data service, answered from simulated data:
//   /api/qt/ulist.np/get           quotes and the markets' turnover
//   /api/qt/stock/get              one security's latest price
//   /api/qt/stock/kline/get        daily bars
//   /api/qt/stock/fflow/kline/get  today's one-minute fund flows
//   /api/data/v1/get               northbound trading per day (labelled text/plain)
//   /api/suggest/get               search suggestions
// Unknown paths get 404, missing or malformed parameters 400, each with {"error": reason}.
class MarketService {
public:
    explicit MarketService(SimClock clock);

    // `target` is the request's path and query as sent ("/api/qt/stock/get?secid=1.000300&…").
    SimReply answer(std::string_view target);

private:
    SimReply route(std::string_view path, std::string_view query);

    SimClock clock_;
    MarketData market_;
};

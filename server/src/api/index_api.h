#pragma once

#include "api/index_price_cache.h"
#include "domain/returns.h"

#include <string>

class Clock;
class IndexPriceStore;
class IndexStore;
struct IndexSummary;
class Router;
struct Reply;
struct Request;

// "/touzi/zhishu/…" and "/touzi/zuhe/huice": the index list and detail, index returns, their
// comparison and portfolio backtests. Open to visitors: signed requests, no login.
class IndexApi {
public:
    IndexApi(IndexStore& indices, IndexPriceStore& prices, const Clock& clock)
        : indices_(indices), prices_(prices), clock_(clock) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply query(const Request& request);
    Reply detail(const Request& request);
    Reply returns(const Request& request);
    Reply simpleList(const Request& request);
    Reply returnsList(const Request& request);
    Reply backtest(const Request& request);

private:
    // The weekly closes of an index from `begin` to `end` ("" for an open end), under its name.
    NamedSeries series(const IndexSummary& index, const std::string& begin, const std::string& end);

    IndexStore& indices_;
    IndexPriceCache prices_;
    const Clock& clock_;
};

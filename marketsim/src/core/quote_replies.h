#pragma once

#include "core/market_data.h"
#include "core/query.h"
#include "core/sim_clock.h"

#include <string>

// "/api/qt/ulist.np/get": the requested `fields` of each id in `secids` (comma-separated) that
// names a known security; others are left out, and `data` has no `diff` when none is left.
// `fltt=2` gives decimal prices; otherwise prices are whole multiples of 10^-f1.
std::string quoteListReply(const Query& query, MarketData& market, LocalTime now);

// "/api/qt/stock/get": the requested `fields` of `secid`, `data` null for an unknown security.
// `fltt=1` gives f43 as a whole number scaled by 10^f59.
std::string singleQuoteReply(const Query& query, MarketData& market, LocalTime now);

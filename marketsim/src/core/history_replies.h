#pragma once

#include "core/market_data.h"
#include "core/query.h"
#include "core/sim_clock.h"

#include <string>

// "/api/qt/stock/kline/get" with klt=101: daily bars of `secid` from `beg` to `end` ("yyyyMMdd";
// beg "0" means from the first day), the last `lmt` of them when lmt is above 0, oldest first.
// Each kline reads "date,open,close,high,low,volume,amount,amplitude%,change%,change,turnover%".
// `data` is null for an unknown security or an empty range.
std::string dailyKlinesReply(const Query& query, MarketData& market, LocalTime now);

// "/api/qt/stock/fflow/kline/get" with klt=1: today's one-minute net inflows of the market of
// `secid` (and `secid2`), one kline per minute traded so far: "yyyy-MM-dd HH:mm,main,small,
// medium,large,super large", cumulative, in yuan. Before the open and on a non-trading day, the
// whole of the last trading day.
std::string fundFlowReply(const Query& query, MarketData& market, LocalTime now);

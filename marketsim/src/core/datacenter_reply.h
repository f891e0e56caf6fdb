#pragma once

#include "core/query.h"
#include "core/sim_clock.h"

#include <string>

// "/api/data/v1/get" for reportName=RPT_MUTUAL_DEALHISTORY_NEW: northbound trading per day,
// newest first, paged by pageSize and pageNumber, from the connect's opening on 2014-11-17 to the
// last trading day whose close has passed. NET_DEAL_AMT, BUY_AMT, SELL_AMT and DEAL_AMT are in
// millions of yuan. A page past the end has `result` null, as the service answers it.
std::string northboundReply(const Query& query, LocalTime now);

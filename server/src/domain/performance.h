#pragma once

#include "domain/money.h"
#include "domain/returns.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An account's performance: the return of its weekly snapshots, time- or money-weighted, beside
// benchmark indices. The definitions, with a worked example of each, are in docs/returns.md.

// One snapshot of one account, in the account's own currency: its net assets when the snapshot
// was taken, and the cash moved in and out since the snapshot before it (for an account's first
// snapshot: its opening amount and every transfer until then).
struct AccountSnapshot {
    std::int64_t accountId = 0;
    std::string date;  // "yyyy-MM-dd"
    std::string currency;
    Money netAssets;
    Money inflow;   // zero or positive
    Money outflow;  // zero or positive
};

// Exchange rates into CNY by date: each rate is in force from its date until the next rate of
// its currency.
class DatedRates {
public:
    // Adds a rate; dates of one currency are added in ascending order.
    void add(const std::string& currency, const std::string& date, Money cnyPerUnit);
    // CNY per unit of `currency` on `date`: the newest rate dated on or before it, else the
    // oldest there is. "CNY" is 1. Throws std::invalid_argument for a currency without rates.
    Money on(const std::string& currency, const std::string& date) const;

private:
    std::map<std::string, std::vector<std::pair<std::string, Money>>> byCurrency_;
};

// The performance of an account, or of merged accounts together, on one date: what the
// returns are computed from.
struct PerformancePoint {
    std::string date;  // "yyyy-MM-dd"
    double value = 0;
    double inflow = 0;
    double outflow = 0;
};

// Snapshots (in any order) as one series, ascending by date. The snapshots of one account stay in
// its currency, that of its latest snapshot (one taken while it was kept in another is converted at
// its date's rates). Those of `merged` accounts are added up in CNY, each amount at the rate in force
// on its snapshot's date, even where only one of the accounts has snapshots in the range, so that a
// merged chart is in one currency whatever its range; an account without a snapshot on a date
// counts as 0 before its first and at its last value after that.
std::vector<PerformancePoint> combineSnapshots(const std::vector<AccountSnapshot>& snapshots,
                                               const DatedRates& rates, bool merged);

enum class RateType { timeWeighted, moneyWeighted };

// Levels of the series' cumulative return, 1 on the first point (whose flows lie before the
// range and are not counted), one per point; the points ascend by date, no two on one date. Never
// NaN or infinite: the cases that would divide by zero have the results docs/returns.md gives.
// Time-weighted: the period returns chained, inflows counted at the start of a period and
// outflows at its end; a period that starts from nothing (or from net debt) returns 0, and one
// that ends in net debt returns -100 %.
std::vector<double> timeWeightedLevels(const std::vector<PerformancePoint>& points);
// Money-weighted: at each point, the modified Dietz return from the first point to it (or, when the
// account held nothing there, from the first point that holds something or is paid into), with the
// flows dated as above and weighted by the share of the range still to run in calendar days; 0
// when nothing was invested (the weighted capital is zero or negative), never below -100 %.
std::vector<double> moneyWeightedLevels(const std::vector<PerformancePoint>& points);

// The name of the account's own column.
inline const std::string mineColumn = "我的";

// The chart of the account's series as column "我的", then each benchmark, on common weeks (see
// alignWeekly). A benchmark without a close in the range is left out rather than emptying the
// chart. Fewer than two points give the empty form.
ReturnsChart performanceChart(const std::vector<PerformancePoint>& points, RateType type,
                              const std::vector<NamedSeries>& benchmarks);

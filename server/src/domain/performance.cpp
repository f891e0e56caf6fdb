#include "domain/performance.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

using std::chrono::sys_days;

// No period loses more than everything; below that the account ended in net debt.
double atLeastTotalLoss(double periodReturn) {
    return std::max(periodReturn, -1.0);
}

// A level within what a chart can carry: at most the ceiling, and 0 for what is left of a curve
// that has all but vanished, so that no later period's return is a ratio to a near-zero level.
double boundedLevel(double level) {
    constexpr double vanished = 1 / figureCeiling;
    return level < vanished ? 0 : std::min(level, figureCeiling);
}

// One account in the currency of its latest snapshot. A snapshot taken while the account was kept
// in another currency is converted at the rates of its own date, so that changing an account's
// currency is not taken for a gain or a loss.
std::vector<PerformancePoint> oneAccount(std::vector<AccountSnapshot> snapshots, const DatedRates& rates) {
    std::ranges::sort(snapshots, {}, &AccountSnapshot::date);
    std::vector<PerformancePoint> points;
    points.reserve(snapshots.size());
    const std::string& currency = snapshots.empty() ? std::string() : snapshots.back().currency;
    for (const AccountSnapshot& snapshot : snapshots) {
        Money rate = Money::whole(1);
        if (snapshot.currency != currency) {
            rate = rates.on(snapshot.currency, snapshot.date) / rates.on(currency, snapshot.date);
        }
        points.push_back({snapshot.date, (snapshot.netAssets * rate).toDouble(), (snapshot.inflow * rate).toDouble(),
                          (snapshot.outflow * rate).toDouble()});
    }
    return points;
}

// One account's snapshots, ascending by date, and the index of the next not yet reached.
struct AccountCursor {
    std::vector<const AccountSnapshot*> snapshots;
    std::size_t next = 0;
};

std::vector<PerformancePoint> severalAccounts(const std::vector<AccountSnapshot>& snapshots,
                                              const DatedRates& rates) {
    std::map<std::int64_t, AccountCursor> accounts;
    std::vector<std::string> dates;
    for (const AccountSnapshot& snapshot : snapshots) {
        accounts[snapshot.accountId].snapshots.push_back(&snapshot);
        dates.push_back(snapshot.date);
    }
    std::ranges::sort(dates);
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    for (auto& [id, account] : accounts) {
        std::ranges::sort(account.snapshots, {}, [](const AccountSnapshot* s) -> const std::string& { return s->date; });
    }

    std::vector<PerformancePoint> points;
    points.reserve(dates.size());
    for (const std::string& date : dates) {
        Money value;
        Money inflow;
        Money outflow;
        for (auto& [id, account] : accounts) {
            std::size_t& next = account.next;
            const bool taken = next < account.snapshots.size() && account.snapshots[next]->date == date;
            if (!taken && next == 0) {
                continue;  // not opened yet: 0
            }
            // Without a snapshot on this date the account keeps its last value; its flows until
            // then are in its next snapshot, if it has one.
            const AccountSnapshot& snapshot = *account.snapshots[taken ? next++ : next - 1];
            const Money rate = rates.on(snapshot.currency, date);
            value += snapshot.netAssets * rate;
            if (taken) {
                inflow += snapshot.inflow * rate;
                outflow += snapshot.outflow * rate;
            }
        }
        points.push_back({date, value.toDouble(), inflow.toDouble(), outflow.toDouble()});
    }
    return points;
}

} // namespace

void DatedRates::add(const std::string& currency, const std::string& date, Money cnyPerUnit) {
    byCurrency_[currency].emplace_back(date, cnyPerUnit);
}

Money DatedRates::on(const std::string& currency, const std::string& date) const {
    if (currency == "CNY") {
        return Money::whole(1);
    }
    const auto found = byCurrency_.find(currency);
    if (found == byCurrency_.end() || found->second.empty()) {
        throw std::invalid_argument("no CNY rate of " + currency);
    }
    const auto& dated = found->second;
    // "yyyy-MM-dd" texts sort as the dates do.
    const auto after = std::ranges::upper_bound(dated, date, {}, &std::pair<std::string, Money>::first);
    return after == dated.begin() ? dated.front().second : std::prev(after)->second;
}

std::vector<PerformancePoint> combineSnapshots(const std::vector<AccountSnapshot>& snapshots,
                                               const DatedRates& rates, bool merged) {
    return merged ? severalAccounts(snapshots, rates) : oneAccount(snapshots, rates);
}

std::vector<double> timeWeightedLevels(const std::vector<PerformancePoint>& points) {
    std::vector<double> levels;
    levels.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k == 0) {
            levels.push_back(1.0);
            continue;
        }
        const double start = points[k - 1].value + points[k].inflow;
        const double periodReturn =
            start > 0 ? atLeastTotalLoss((points[k].value + points[k].outflow) / start - 1) : 0;
        levels.push_back(boundedLevel(levels.back() * (1 + periodReturn)));
    }
    return levels;
}

namespace {

// Where the money-weighted return is measured from: the first point at which the account holds
// something or from which money is paid in. Before it the account held nothing and received
// nothing, and measuring from there would leave the weighted capital at 0, and the return at 0 for
// good, when value arrives without its transfer (assets entered after an empty first snapshot).
std::size_t moneyWeightedStart(const std::vector<PerformancePoint>& points) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k].value > 0 || (k + 1 < points.size() && points[k + 1].inflow > 0)) {
            return k;
        }
    }
    return 0;
}

} // namespace

std::vector<double> moneyWeightedLevels(const std::vector<PerformancePoint>& points) {
    const std::size_t start = moneyWeightedStart(points);
    std::vector<double> levels(std::min(start + 1, points.size()), 1.0);
    levels.reserve(points.size());
    if (points.empty()) {
        return levels;
    }
    const sys_days first = dayOfDate(points[start].date);
    const double startValue = points[start].value;
    // With s_k the days from the first point to point k, the flows of periods 1..n weighted by the
    // share of the range still to run after them are (s_n·F_n − dated) / s_n: F_n is their net sum
    // and `dated` the sum of each flow times its day, an inflow of period k on s_{k−1} and an
    // outflow on s_k. Both sums run along, so each point costs O(1).
    double netFlows = 0;
    double dated = 0;
    double previousDay = 0;
    for (std::size_t n = start + 1; n < points.size(); ++n) {
        const PerformancePoint& point = points[n];
        const auto day = static_cast<double>((dayOfDate(point.date) - first).count());
        netFlows += point.inflow - point.outflow;
        dated += point.inflow * previousDay - point.outflow * day;
        previousDay = day;
        const double invested = startValue + (day * netFlows - dated) / day;
        const double gain = point.value - startValue - netFlows;
        levels.push_back(boundedLevel(1 + (invested > 0 ? atLeastTotalLoss(gain / invested) : 0)));
    }
    return levels;
}

ReturnsChart performanceChart(const std::vector<PerformancePoint>& points, RateType type,
                              const std::vector<NamedSeries>& benchmarks) {
    std::vector<NamedSeries> series(1);
    sys_days commonWeek = points.empty() ? sys_days{} : mondayOfWeek(points.front().date);
    for (const NamedSeries& benchmark : benchmarks) {
        if (!benchmark.points.empty()) {
            commonWeek = std::max(commonWeek, mondayOfWeek(benchmark.points.front().date));
            series.push_back(benchmark);
        }
    }
    // The range starts in the first week every series has, at the week's last point: that is the
    // chart's first row, so the levels start there at 1 rather than being rebased after the fact
    // (which would be wrong for the money-weighted return, whose weights depend on the start).
    std::size_t start = 0;
    while (start < points.size() && mondayOfWeek(points[start].date) < commonWeek) {
        ++start;
    }
    while (start + 1 < points.size() && mondayOfWeek(points[start + 1].date) == mondayOfWeek(points[start].date)) {
        ++start;
    }
    const std::vector<PerformancePoint> shown(points.begin() + static_cast<std::ptrdiff_t>(start), points.end());
    if (shown.size() < 2) {
        return {};
    }
    const std::vector<double> levels =
        type == RateType::timeWeighted ? timeWeightedLevels(shown) : moneyWeightedLevels(shown);
    series.front().name = mineColumn;
    series.front().points.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        series.front().points.push_back({shown[i].date, levels[i]});
    }
    return returnsChart(alignWeekly(series));
}

// Server compute of one account performance chart: 10 years of weekly snapshots of three merged
// accounts (two in CNY, one in USD, with transfers now and then) combined in CNY at daily rates,
// their time- or money-weighted levels and the chart beside a weekly index. Reading the snapshots
// and writing the JSON are left out.

#include "domain/calendar_date.h"
#include "domain/performance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Saturday 2025-12-27, the last snapshot day, and ten years before it.
const sys_days lastSaturday = *parseIsoDate("2025-12-27");
const sys_days firstSaturday = lastSaturday - days{7 * 521};

Money amount(double value) {
    return *Money::parseRounded(std::to_string(value), 2);
}

// A deterministic walk per account; every fifth week a transfer in, every eleventh one out.
std::vector<AccountSnapshot> snapshots() {
    const struct {
        std::int64_t id;
        const char* currency;
        double opening;
    } accounts[] = {{1, "CNY", 200000}, {2, "CNY", 50000}, {3, "USD", 10000}};
    std::vector<AccountSnapshot> all;
    for (const auto& account : accounts) {
        double value = account.opening;
        int week = 0;
        for (sys_days day = firstSaturday; day <= lastSaturday; day += days{7}, ++week) {
            const double inflow = week == 0 ? account.opening : week % 5 == 0 ? value * 0.02 : 0;
            const double outflow = week > 0 && week % 11 == 0 ? value * 0.03 : 0;
            if (week > 0) {
                value = value * (1 + 0.015 * std::sin(0.41 * week + static_cast<double>(account.id))) + inflow - outflow;
            }
            all.push_back({account.id, isoDate(day), account.currency, amount(value), amount(inflow), amount(outflow)});
        }
    }
    return all;
}

DatedRates usdRates() {
    DatedRates rates;
    for (sys_days day = firstSaturday - days{7}; day <= lastSaturday; day += days{1}) {
        const auto n = static_cast<double>((day - firstSaturday).count());
        rates.add("USD", isoDate(day), amount(6.9 + 0.3 * std::sin(n / 200)));
    }
    return rates;
}

// Friday closes of a 沪深300-like index from the week of the first snapshot.
NamedSeries index() {
    NamedSeries series{"沪深300", {}};
    double level = 3500;
    for (sys_days day = firstSaturday - days{1}; day <= lastSaturday; day += days{7}) {
        level *= 1 + 0.025 * std::sin(0.23 * static_cast<double>(series.points.size()));
        series.points.push_back({isoDate(day), level});
    }
    return series;
}

void oneChart(benchmark::State& state, RateType type) {
    const std::vector<AccountSnapshot> merged = snapshots();
    const DatedRates rates = usdRates();
    const std::vector<NamedSeries> benchmarks = {index()};
    std::size_t rows = 0;
    for (auto _ : state) {
        const ReturnsChart chart = performanceChart(combineSnapshots(merged, rates, true), type, benchmarks);
        rows = chart.rows.size();
        benchmark::DoNotOptimize(chart);
    }
    state.counters["weeks"] = static_cast<double>(rows);
    state.counters["snapshots"] = static_cast<double>(merged.size());
}

void timeWeightedTenYears(benchmark::State& state) {
    oneChart(state, RateType::timeWeighted);
}
void moneyWeightedTenYears(benchmark::State& state) {
    oneChart(state, RateType::moneyWeighted);
}
BENCHMARK(timeWeightedTenYears)->Unit(benchmark::kMicrosecond);
BENCHMARK(moneyWeightedTenYears)->Unit(benchmark::kMicrosecond);

} // namespace

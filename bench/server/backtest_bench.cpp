// Server compute of one backtest: 10 indices × 10 years of weekly closes, as the server keeps them
// in memory, to the returns chart (common weeks, the rebalanced portfolio, rows and statistics).
// Reading the closes and writing the JSON are left out; bench/server/backtest_wrk.sh measures the
// whole request.

#include "domain/calendar_date.h"
#include "domain/returns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

// The weekly closes of ten years of weekday closes ending 2025-12-31: a deterministic walk per index.
std::vector<NamedSeries> tenIndices() {
    using namespace std::chrono;
    const sys_days last = *parseIsoDate("2025-12-31");
    std::vector<NamedSeries> series;
    for (int index = 0; index < 10; ++index) {
        NamedSeries one{"指数" + std::to_string(index), {}};
        double level = 1000 + 100 * index;
        for (sys_days day = last - days{3652}; day <= last; day += days{1}) {
            if (weekday{day}.iso_encoding() > 5) {
                continue;
            }
            level *= 1 + 0.012 * std::sin(0.37 * one.points.size() + index);
            one.points.push_back({isoDate(day), level});
        }
        one.points = weeklyCloses(one.points);
        series.push_back(std::move(one));
    }
    return series;
}

void tenIndicesTenYears(benchmark::State& state) {
    const std::vector<NamedSeries> series = tenIndices();
    const std::vector<double> weights(10, 10);
    std::size_t rows = 0;
    for (auto _ : state) {
        const ReturnsChart chart = backtestChart(series, weights);
        rows = chart.rows.size();
        benchmark::DoNotOptimize(chart);
    }
    state.counters["weeks"] = static_cast<double>(rows);
    state.counters["closes"] = static_cast<double>(series.size() * series.front().points.size());
}
BENCHMARK(tenIndicesTenYears)->Unit(benchmark::kMicrosecond);

} // namespace

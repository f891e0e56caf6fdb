// Account performance on hand-computed series: time- and money-weighted levels in the cases that
// would divide by zero, snapshots of two accounts in two currencies combined, and the chart beside
// a benchmark on weekly dates.

#include "domain/calendar_date.h"
#include "domain/performance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

// Value, inflow and outflow of one weekly point.
struct Flows {
    double value;
    double inflow = 0;
    double outflow = 0;
};

// Points a week apart from Saturday 2024-01-06, the day snapshots are taken.
std::vector<PerformancePoint> weekly(const std::vector<Flows>& flows, const std::string& first = "2024-01-06") {
    std::vector<PerformancePoint> points;
    for (std::size_t i = 0; i < flows.size(); ++i) {
        const auto day = *parseIsoDate(first) + std::chrono::days{7 * static_cast<int>(i)};
        points.push_back({isoDate(day), flows[i].value, flows[i].inflow, flows[i].outflow});
    }
    return points;
}

void expectLevels(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "point " << i;
    }
}

void expectAllFinite(const ReturnsChart& chart) {
    for (const auto& row : chart.rows) {
        for (const double value : row) {
            EXPECT_TRUE(std::isfinite(value));
        }
    }
    for (const SeriesStats& stats : chart.stats) {
        SCOPED_TRACE(stats.name);
        for (const double figure : {stats.total, stats.annRet, stats.maxDD, stats.annVol, stats.calmar}) {
            EXPECT_TRUE(std::isfinite(figure));
        }
    }
}

struct LevelsCase {
    const char* name;
    std::vector<Flows> flows;
    std::vector<double> timeWeighted;
    std::vector<double> moneyWeighted;
};

// Days 0, 7, 14, 21, 28 throughout. MWR at point n: R = (V_n − V_0 − F) / (V_0 + Σ w·f), F the net
// flows since point 0, an inflow of period k weighted (t_n − t_{k−1}) / t_n, an outflow (t_n − t_k) / t_n.
TEST(PerformanceLevels, HandComputedCases) {
    const std::vector<LevelsCase> cases = {
        // Both are the value change when nothing moves in or out.
        {"no flows", {{100}, {110}, {99}, {121}}, {1, 1.1, 0.99, 1.21}, {1, 1.1, 0.99, 1.21}},
        // The example in docs/returns.md. TWR: +10 %; 1350 / (1100 + 400) = −10 %;
        // (1270 + 350) / 1350 = +20 %; 1143 / 1270 = −10 % → 1.1, 0.99, 1.188, 1.0692.
        // MWR n=2: (1350 − 1000 − 400) / (1000 + 400·7/14) = −50 / 1200;
        // n=3: (1270 − 1000 − 50) / (1000 + 400·14/21 − 350·0) = 220 / (3800/3) = 0.1736842105;
        // n=4: (1143 − 1000 − 50) / (1000 + 400·21/28 − 350·7/28) = 93 / 1212.5 = 0.0767010309.
        {"an inflow at the start of a period and an outflow at the end of one",
         {{1000}, {1100}, {1350, 400}, {1270, 0, 350}, {1143}},
         {1, 1.1, 0.99, 1.188, 1.0692},
         {1, 1.1, 1 - 50.0 / 1200, 1 + 660.0 / 3800, 1 + 93 / 1212.5}},
        // 500 paid in on the day of the snapshot, and taken out on the day of the next, earn nothing:
        // TWR 1500 / (1000 + 500), (1000 + 500) / 1500; MWR gains 0 both times.
        {"flows on the day of a snapshot", {{1000}, {1500, 500}, {1000, 0, 500}}, {1, 1, 1}, {1, 1, 1}},
        // Nothing in the account for the first week: that period returns 0. TWR then 1100 / (0 + 1000),
        // 1210 / 1100. MWR is measured from point 1, from which the 1000 is paid in:
        // n=2: (1100 − 1000) / 1000; n=3: (1210 − 1000) / 1000.
        {"a period starting from zero value", {{0}, {0}, {1100, 1000}, {1210}}, {1, 1, 1.1, 1.21},
         {1, 1, 1.1, 1.21}},
        // Assets entered without their transfer after an empty first snapshot: TWR's first period
        // starts from nothing (0), then 11000 / 10000. MWR is measured from point 1, the first
        // that holds something, rather than staying at 0 with nothing ever paid in.
        {"assets entered after an empty first snapshot", {{0}, {10000}, {11000}}, {1, 1, 1.1}, {1, 1, 1.1}},
        // Everything (1100) withdrawn after +10 %, a week at zero, then 500 paid in that earn 10 %.
        // TWR: (0 + 1100) / 1000, 0 / 0 → 0, 550 / (0 + 500). MWR n=2: 100 / (1000 − 1100·7/14) = 100 / 450;
        // n=3: (550 − 1000 + 600) / (1000 − 1100·14/21 + 500·7/21) = 150 / (1300/3).
        {"the value goes to zero and comes back", {{1000}, {0, 0, 1100}, {0}, {550, 500}},
         {1, 1.1, 1.1, 1.21}, {1, 1.1, 1 + 100.0 / 450, 1 + 450.0 / 1300}},
        // Net debt: −200 / 1000 − 1 = −120 % counts as −100 %, and the chained curve stays there.
        // MWR n=2: (100 − 1000 − 300) / (1000 + 300·7/14) < −1 → −100 %;
        // n=3: (1500 − 1000 − 300) / (1000 + 300·14/21) = 200 / 1200.
        {"a period ending in net debt", {{1000}, {-200}, {100, 300}, {1500}}, {1, 0, 0, 0},
         {1, 0, 0, 1 + 200.0 / 1200}},
        // A hundred million recorded without its transfer into an account of one cent: a 10^10-fold
        // week, which both curves take only to the ceiling of 10^9; even so, annualised over one
        // week (10^9 to the 52nd power) the return is beyond a double, and is sent as the ceiling.
        {"a value recorded without its transfer", {{0.01}, {1e8}}, {1, 1e9}, {1, 1e9}},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PerformancePoint> points = weekly(c.flows);
        {
            SCOPED_TRACE("time-weighted");
            expectLevels(timeWeightedLevels(points), c.timeWeighted);
        }
        {
            SCOPED_TRACE("money-weighted");
            expectLevels(moneyWeightedLevels(points), c.moneyWeighted);
        }
        for (const RateType type : {RateType::timeWeighted, RateType::moneyWeighted}) {
            const ReturnsChart chart = performanceChart(points, type, {});
            ASSERT_EQ(chart.rows.size(), points.size());
            EXPECT_EQ(chart.columns, std::vector<std::string>{mineColumn});
            expectAllFinite(chart);
        }
    }
}

TEST(PerformanceLevels, OneSnapshotGivesTheEmptyChart) {
    const std::vector<PerformancePoint> one = weekly({{1000, 1000}});
    expectLevels(timeWeightedLevels(one), {1});
    expectLevels(moneyWeightedLevels(one), {1});
    const NamedSeries benchmark{"沪深300", {{"2024-01-05", 3000}, {"2024-01-12", 3100}}};
    for (const RateType type : {RateType::timeWeighted, RateType::moneyWeighted}) {
        const ReturnsChart chart = performanceChart(one, type, {benchmark});
        EXPECT_TRUE(chart.dates.empty());
        EXPECT_TRUE(chart.columns.empty());
        EXPECT_TRUE(chart.stats.empty());
    }
}

TEST(DatedRates, NewestRateOnOrBeforeTheDate) {
    DatedRates rates;
    rates.add("USD", "2024-01-01", *Money::parse("7.1"));
    rates.add("USD", "2024-01-15", *Money::parse("7.2"));
    const struct {
        const char* currency;
        const char* date;
        const char* rate;
    } cases[] = {
        {"USD", "2023-12-01", "7.1"},  // before every rate: the oldest
        {"USD", "2024-01-14", "7.1"},
        {"USD", "2024-01-15", "7.2"},
        {"USD", "2025-06-30", "7.2"},
        {"CNY", "2024-01-14", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.date);
        EXPECT_EQ(rates.on(c.currency, c.date), *Money::parse(c.rate));
    }
    EXPECT_THROW(rates.on("EUR", "2024-01-14"), std::invalid_argument);
}

AccountSnapshot snapshot(std::int64_t account, const char* date, const char* currency, const char* value,
                         const char* inflow = "0", const char* outflow = "0") {
    return {account, date, currency, *Money::parse(value), *Money::parse(inflow), *Money::parse(outflow)};
}

TEST(CombinedSnapshots, TwoCurrenciesAtEachDatesRate) {
    DatedRates rates;
    rates.add("USD", "2024-01-01", *Money::parse("7.1"));
    rates.add("USD", "2024-01-15", *Money::parse("7.2"));
    rates.add("USD", "2024-01-22", *Money::parse("7"));
    // Account 1 in CNY from the 6th; account 2 in USD opened in the second week, without a snapshot
    // on the 20th (its flows until then are in its snapshot of the 27th). Given out of order.
    const std::vector<AccountSnapshot> snapshots = {
        snapshot(2, "2024-01-27", "USD", "120", "10"),  snapshot(1, "2024-01-20", "CNY", "1200", "100"),
        snapshot(1, "2024-01-06", "CNY", "1000", "1000"), snapshot(2, "2024-01-13", "USD", "100", "100"),
        snapshot(1, "2024-01-27", "CNY", "1150", "0", "100"), snapshot(1, "2024-01-13", "CNY", "1050"),
    };
    const std::vector<PerformancePoint> points = combineSnapshots(snapshots, rates, true);
    // 13th: 1050 + 100 × 7.1, paid in 100 × 7.1; 20th: 1200 + 100 × 7.2 kept from the 13th, paid in
    // only account 1's 100; 27th: 1150 + 120 × 7, paid in 10 × 7, taken out 100.
    const std::vector<PerformancePoint> expected = weekly({{1000, 1000}, {1760, 710}, {1920, 100}, {1990, 70, 100}});
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(expected[i].date);
        EXPECT_EQ(points[i].date, expected[i].date);
        EXPECT_DOUBLE_EQ(points[i].value, expected[i].value);
        EXPECT_DOUBLE_EQ(points[i].inflow, expected[i].inflow);
        EXPECT_DOUBLE_EQ(points[i].outflow, expected[i].outflow);
    }
    // TWR: 1760 / (1000 + 710), 1920 / (1760 + 100), (1990 + 100) / (1920 + 70).
    // MWR n=3: (1990 − 1000 − 780) / (1000 + 710 + 100·14/21 + 70·7/21 − 100·0) = 210 / 1800.
    expectLevels(timeWeightedLevels(points),
                 {1, 1760.0 / 1710, 1760.0 / 1710 * 1920 / 1860, 1760.0 / 1710 * 1920 / 1860 * 2090 / 1990});
    EXPECT_NEAR(moneyWeightedLevels(points).back(), 1 + 210.0 / 1800, 1e-9);

    // One account stays in its own currency and needs no rate; merged with an account that has no
    // snapshot in the range, the same snapshots are in CNY.
    const std::vector<PerformancePoint> usd = combineSnapshots({snapshots[3], snapshots[0]}, DatedRates{}, false);
    ASSERT_EQ(usd.size(), 2u);
    EXPECT_EQ(usd[0].date, "2024-01-13");
    EXPECT_DOUBLE_EQ(usd[1].value, 120);
    EXPECT_DOUBLE_EQ(usd[1].inflow, 10);
    const std::vector<PerformancePoint> inYuan = combineSnapshots({snapshots[3], snapshots[0]}, rates, true);
    ASSERT_EQ(inYuan.size(), 2u);
    EXPECT_DOUBLE_EQ(inYuan[1].value, 120 * 7);
    EXPECT_DOUBLE_EQ(inYuan[1].inflow, 10 * 7);

    // An account switched from USD to CNY: the snapshot kept in USD is converted at its date's rate
    // into the currency of the latest, so the switch is no gain.
    const std::vector<PerformancePoint> switched =
        combineSnapshots({snapshot(3, "2024-01-20", "CNY", "720"), snapshot(3, "2024-01-13", "USD", "100", "10")},
                         rates, false);
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_DOUBLE_EQ(switched[0].value, 100 * 7.1);
    EXPECT_DOUBLE_EQ(switched[0].inflow, 10 * 7.1);
    EXPECT_DOUBLE_EQ(switched[1].value, 720);
}

TEST(PerformanceChart, StartsInTheBenchmarksFirstWeekAndCarriesAMissingWeek) {
    // The docs example's account, Saturdays from 6 January, and a snapshot taken on demand on
    // Wednesday the 10th. The index closes on Fridays from the 12th and not at all in the week of
    // the 15th; a second index has no close in the range.
    std::vector<PerformancePoint> points = weekly({{1000}, {1100}, {1350, 400}, {1270, 0, 350}, {1143}});
    points.insert(points.begin() + 1, {"2024-01-10", 1080});
    const NamedSeries index{"沪深300", {{"2024-01-12", 3000}, {"2024-01-26", 3300}, {"2024-02-02", 2970}}};
    const NamedSeries closed{"中证500", {}};
    const ReturnsChart chart = performanceChart(points, RateType::moneyWeighted, {index, closed});
    EXPECT_EQ(chart.columns, (std::vector<std::string>{mineColumn, "沪深300"}));
    EXPECT_EQ(chart.dates, (std::vector<std::string>{"2024-01-13", "2024-01-20", "2024-01-27", "2024-02-03"}));
    // Measured from the 13th (V_0 = 1100), not the 6th rebased: n=1 (1350 − 1100 − 400) / (1100 + 400);
    // n=2 (1270 − 1100 − 50) / (1100 + 400); n=3 (1143 − 1100 − 50) / (1100 + 400 − 350·7/21) = −7 / 1383.33.
    const std::vector<std::vector<double>> rows = {{0, 0}, {-0.1, 0}, {0.08, 0.1}, {-0.00506, -0.01}};
    ASSERT_EQ(chart.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(chart.dates[i]);
        EXPECT_NEAR(chart.rows[i][0], rows[i][0], 1e-12);
        EXPECT_NEAR(chart.rows[i][1], rows[i][1], 1e-12);
    }
    ASSERT_EQ(chart.stats.size(), 2u);
    EXPECT_DOUBLE_EQ(chart.stats[0].total, -0.51);
    EXPECT_DOUBLE_EQ(chart.stats[1].total, -1);
}

} // namespace

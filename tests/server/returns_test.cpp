// The returns domain on hand-checked series: weekly closes, the statistics row, the chart's rows
// and the backtest.

#include "domain/calendar_date.h"
#include "domain/returns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using std::chrono::days;

// `count` dates `step` days apart from `first`.
std::vector<std::string> datesFrom(const std::string& first, int count, int step = 7) {
    std::vector<std::string> dates;
    for (int i = 0; i < count; ++i) {
        dates.push_back(isoDate(*parseIsoDate(first) + days{i * step}));
    }
    return dates;
}

std::vector<DatedLevel> points(const std::vector<std::string>& dates, const std::vector<double>& levels) {
    std::vector<DatedLevel> out;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        out.push_back({dates[i], levels[i]});
    }
    return out;
}

std::vector<std::string> datesOf(const std::vector<DatedLevel>& series) {
    std::vector<std::string> dates;
    for (const DatedLevel& point : series) {
        dates.push_back(point.date);
    }
    return dates;
}

struct StatsCase {
    const char* name;
    std::vector<std::string> dates;
    std::vector<double> levels;
    SeriesStats expected;
};

TEST(ReturnsStats, HandCheckedSeries) {
    std::vector<double> rising;
    for (int i = 0; i <= 52; ++i) {
        rising.push_back(100 * std::pow(1.01, i));
    }
    const std::vector<StatsCase> cases = {
        {"flat", datesFrom("2024-01-05", 10), std::vector<double>(10, 3.5), {"", 0, 0, 0, 0, 0}},
        // Constant weekly returns: no volatility and no drawdown, so Calmar is 0.
        {"steady rise of 1 % a week over 364 days", datesFrom("2024-01-05", 53), rising,
         {"", 67.77, 68.07, 0, 0, 0}},
        // Four years of 1461 days hold one leap day: 10 % a year exactly over 365.25 days
        // (9.99 % over 365).
        {"annualised over 365.25 days", {"2020-01-01", "2024-01-01"}, {100, 146.41}, {"", 46.41, 10, 0, 0, 0}},
        // Returns -20 %, +12.5 %, +33.3 %: sample deviation × √52.
        {"fall and recovery", {"2020-01-01", "2021-01-01", "2022-01-01", "2024-01-01"}, {100, 80, 90, 120},
         {"", 20, 4.66, -20, 193.82, 0.23}},
        // The deepest fall is from the later, higher peak; a loss gives a negative Calmar.
        {"deeper fall after a new peak", datesFrom("2024-01-05", 5), {100, 120, 90, 130, 65},
         {"", -35, -99.64, -50, 307.99, -1.99}},
        {"+10 % then -10 %", datesFrom("2024-01-05", 3), {100, 110, 99}, {"", -1, -23.06, -10, 101.98, -2.31}},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SeriesStats stats = seriesStats("x", c.dates, c.levels, weeksPerYear);
        EXPECT_EQ(stats.name, "x");
        EXPECT_DOUBLE_EQ(stats.total, c.expected.total);
        EXPECT_DOUBLE_EQ(stats.annRet, c.expected.annRet);
        EXPECT_DOUBLE_EQ(stats.maxDD, c.expected.maxDD);
        EXPECT_DOUBLE_EQ(stats.annVol, c.expected.annVol);
        EXPECT_DOUBLE_EQ(stats.calmar, c.expected.calmar);
    }
}

TEST(ReturnsChartData, RowsAreCumulativeFractionsFromZero) {
    LevelTable table{{"2024-01-05", "2024-01-12", "2024-01-19"}, {"A", "B"}, {{200, 220, 180}, {10, 10, 12.5}}};
    const ReturnsChart chart = returnsChart(table);
    EXPECT_EQ(chart.dates, table.dates);
    EXPECT_EQ(chart.columns, table.columns);
    const std::vector<std::vector<double>> rows = {{0, 0}, {0.1, 0}, {-0.1, 0.25}};
    EXPECT_EQ(chart.rows, rows);
    ASSERT_EQ(chart.stats.size(), 2u);
    EXPECT_EQ(chart.stats[1].name, "B");
    EXPECT_DOUBLE_EQ(chart.stats[1].total, 25);
}

TEST(ReturnsChartData, FewerThanTwoDatesGiveTheEmptyForm) {
    for (const LevelTable& table : {LevelTable{}, LevelTable{{"2024-01-05"}, {"A"}, {{100}}}}) {
        const ReturnsChart chart = returnsChart(table);
        EXPECT_TRUE(chart.dates.empty());
        EXPECT_TRUE(chart.columns.empty());
        EXPECT_TRUE(chart.rows.empty());
        EXPECT_TRUE(chart.stats.empty());
    }
    // Daily closes within one week make one weekly date.
    const NamedSeries oneWeek{"A", points(datesFrom("2024-01-08", 5, 1), {1, 2, 3, 4, 5})};
    EXPECT_TRUE(returnsChart(alignWeekly({oneWeek})).dates.empty());
}

TEST(WeeklyCloses, LastCloseOfEachWeekAcrossHolidaysAndAMissingWeek) {
    // 2024: the week of Monday 5 February ends on Thursday the 8th before the Spring Festival; the
    // week of the 12th has no trading at all; Saturday's and Sunday's points belong to their
    // Monday's week.
    const std::vector<DatedLevel> daily = {
        {"2024-02-01", 1}, {"2024-02-02", 2},                   // week of 29 January: Friday
        {"2024-02-05", 3}, {"2024-02-07", 4}, {"2024-02-08", 5}, // week of 5 February: Thursday
        {"2024-02-19", 6}, {"2024-02-23", 7}, {"2024-02-25", 8}, // week of 19 February: Sunday
        {"2024-02-26", 9},                                       // a week of one day
    };
    const std::vector<DatedLevel> weekly = weeklyCloses(daily);
    EXPECT_EQ(datesOf(weekly), (std::vector<std::string>{"2024-02-02", "2024-02-08", "2024-02-25", "2024-02-26"}));
    std::vector<double> levels;
    for (const DatedLevel& point : weekly) {
        levels.push_back(point.level);
    }
    EXPECT_EQ(levels, (std::vector<double>{2, 5, 8, 9}));
}

TEST(WeeklyCloses, SeriesAreAlignedOnCommonWeeks) {
    // B starts a week later, so the table does too; B has no point in the week of 22 January and
    // keeps its level there; A's week of 29 January ends a day earlier than B's.
    const NamedSeries a{"A", {{"2024-01-12", 10}, {"2024-01-19", 11}, {"2024-01-26", 12}, {"2024-02-01", 13}}};
    const NamedSeries b{"B", {{"2024-01-18", 50}, {"2024-02-02", 55}}};
    const LevelTable table = alignWeekly({a, b});
    EXPECT_EQ(table.columns, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(table.dates, (std::vector<std::string>{"2024-01-19", "2024-01-26", "2024-02-02"}));
    EXPECT_EQ(table.levels[0], (std::vector<double>{11, 12, 13}));
    EXPECT_EQ(table.levels[1], (std::vector<double>{50, 50, 55}));
    // A series without closes in the range leaves nothing to compare.
    EXPECT_TRUE(alignWeekly({a, NamedSeries{"C", {}}}).dates.empty());
}

TEST(Backtest, TwoIndicesAndCashRebalancedWeekly) {
    // 50 % A, 30 % B and 20 % cash. Week 1: 0.5 × 10 % + 0.3 × 0 % = 5 %; week 2, rebalanced:
    // 0.5 × −10 % + 0.3 × 20 % = 1 %, so 1.05 × 1.01 = 1.0605. A buy-and-hold would give 1.058.
    const auto dates = datesFrom("2024-01-05", 3);
    const NamedSeries a{"A", points(dates, {100, 110, 99})};
    const NamedSeries b{"B", points(dates, {50, 50, 60})};
    const NamedSeries benchmark{"沪深300", points(dates, {4000, 4100, 4200})};
    const ReturnsChart chart = backtestChart({a, b, benchmark}, {50, 30});
    EXPECT_EQ(chart.columns, (std::vector<std::string>{"组合", "沪深300"}));
    ASSERT_EQ(chart.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(chart.rows[1][0], 0.05);
    EXPECT_DOUBLE_EQ(chart.rows[2][0], 0.0605);
    EXPECT_DOUBLE_EQ(chart.rows[2][1], 0.05);
    EXPECT_EQ(chart.stats[0].name, "组合");
    EXPECT_DOUBLE_EQ(chart.stats[0].total, 6.05);
}

TEST(Backtest, ABenchmarksStatisticsDoNotDependOnTheMembers) {
    // The benchmark has no close in its holiday week of 5 February, where the member trades, and
    // the member starts a week after it: on common weeks the benchmark would stand still there
    // and lose its first week.
    const NamedSeries benchmark{"沪深300", {{"2024-01-19", 3500}, {"2024-01-26", 3300}, {"2024-02-02", 3450},
                                            {"2024-02-16", 3380}, {"2024-02-23", 3600}, {"2024-03-01", 3550}}};
    const auto memberDates = datesFrom("2024-01-26", 6);
    const NamedSeries gold{"上海金", points(memberDates, {470, 472, 480, 478, 481, 490})};
    const ReturnsChart alone = backtestChart({benchmark, benchmark}, {100});
    const ReturnsChart mixed = backtestChart({benchmark, gold, benchmark}, {64.4, 35.6});
    ASSERT_EQ(alone.stats.size(), 2u);
    ASSERT_EQ(mixed.stats.size(), 2u);
    const std::vector<double> levels{3500, 3300, 3450, 3380, 3600, 3550};
    const SeriesStats own = seriesStats("沪深300", datesOf(benchmark.points), levels, weeksPerYear);
    for (const SeriesStats& stats : {alone.stats[1], mixed.stats[1]}) {
        EXPECT_EQ(stats.name, "沪深300");
        EXPECT_DOUBLE_EQ(stats.total, own.total);
        EXPECT_DOUBLE_EQ(stats.annRet, own.annRet);
        EXPECT_DOUBLE_EQ(stats.maxDD, own.maxDD);
        EXPECT_DOUBLE_EQ(stats.annVol, own.annVol);
        EXPECT_DOUBLE_EQ(stats.calmar, own.calmar);
    }
    // The portfolio itself lives on the common weeks.
    EXPECT_EQ(mixed.dates.front(), "2024-01-26");
}

TEST(CalendarDate, ReadsOnlyRealDates) {
    EXPECT_EQ(isoDate(*parseIsoDate("2024-02-29")), "2024-02-29");
    for (const char* text : {"2023-02-29", "2024-13-01", "2024-1-01", "2024/01/01", "", "20240101", "2024-01-0a"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseIsoDate(text));
    }
}

} // namespace

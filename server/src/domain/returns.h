#pragma once

#include <chrono>
#include <string>
#include <vector>

// Returns series and their statistics, the one shape every performance chart is sent in: index
// returns, comparisons, backtests, strategies and account performance.

// A level of a series (a close, a net value) on a "yyyy-MM-dd" date.
struct DatedLevel {
    std::string date;
    double level = 0;
};

// A series under the name it is shown by, its points ascending by date.
struct NamedSeries {
    std::string name;
    std::vector<DatedLevel> points;
};

// Series on shared dates: levels[column][row] is column's level on dates[row].
struct LevelTable {
    std::vector<std::string> dates;
    std::vector<std::string> columns;
    std::vector<std::vector<double>> levels;
};

// The statistics row of one series: percents rounded to two decimals, Calmar a ratio to two.
struct SeriesStats {
    std::string name;
    double total = 0;
    double annRet = 0;
    double maxDD = 0;  // zero or negative: the deepest fall from a running peak
    double annVol = 0;
    double calmar = 0;
};

// What a returns chart shows: per date a row of cumulative returns as fractions (0 on the first
// date), one value per column, and a statistics row per column. Fewer than two dates give the
// empty form: no dates, columns, rows or statistics.
struct ReturnsChart {
    std::vector<std::string> dates;
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;
    std::vector<SeriesStats> stats;
};

// The name of the portfolio's column in a backtest.
inline const std::string portfolioColumn = "组合";

// The highest level a curve is taken to and the largest annualised return or Calmar ratio sent.
// No real series comes near it; a degenerate one does (a value recorded without its transfer
// into an account holding a few cents gains a billionfold in a week), and without a bound its
// annualised figures, and in time its chained levels, overflow to infinity, which a JSON reply
// cannot carry.
constexpr double figureCeiling = 1e9;

// Periods a year, for annualising the volatility of weekly series.
constexpr int weeksPerYear = 52;

// The day a "yyyy-MM-dd" date names; throws std::invalid_argument for a text that is not one.
std::chrono::sys_days dayOfDate(const std::string& date);
// The Monday of the date's week: weeks run from Monday to Sunday.
std::chrono::sys_days mondayOfWeek(const std::string& date);

// The last point of each week (Monday to Sunday) that has one; a week without points is left out.
std::vector<DatedLevel> weeklyCloses(const std::vector<DatedLevel>& points);

// The series resampled to weekly closes on common weeks: from the first week in which every series
// has a point to the last week in which any has one. A series without a point in some week keeps
// its last level there; a week's date is the latest date any series has in it. Empty when a series
// has no points at all.
LevelTable alignWeekly(const std::vector<NamedSeries>& series);

// The chart of the table's columns, with statistics over `periodsPerYear` periods.
ReturnsChart returnsChart(const LevelTable& table, int periodsPerYear = weeksPerYear);

// Total, AnnRet, MaxDD, AnnVol and Calmar of one series of levels on `dates` (at least two).
SeriesStats seriesStats(const std::string& name, const std::vector<std::string>& dates,
                        const std::vector<double>& levels, int periodsPerYear);

// The levels (1 on the first date) of a portfolio holding columns of `table`: holding i has
// weightsPercent[i] percent of the value in column i and the rest of 100 is cash that earns
// nothing. It is rebalanced to these weights on every date of the table.
std::vector<double> rebalancedLevels(const LevelTable& table, const std::vector<double>& weightsPercent);

// A backtest: the portfolio of the first weightsPercent.size() series at those weights (see
// rebalancedLevels) as column "组合", then each further series as a benchmark, all on common weeks.
// A benchmark's statistics are over its own weekly closes, so the members do not change them.
ReturnsChart backtestChart(const std::vector<NamedSeries>& series, const std::vector<double>& weightsPercent);

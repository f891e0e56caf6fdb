#include "domain/returns.h"

#include "domain/calendar_date.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

using std::chrono::days;
using std::chrono::sys_days;

sys_days dayOfDate(const std::string& date) {
    const auto day = parseIsoDate(date);
    if (!day) {
        throw std::invalid_argument("not a yyyy-MM-dd date: " + date);
    }
    return *day;
}

sys_days mondayOfWeek(const std::string& date) {
    const sys_days day = dayOfDate(date);
    return day - days{std::chrono::weekday{day}.iso_encoding() - 1};
}

namespace {

// Rounded half away from zero; + 0.0 turns a negative zero into zero, which JSON shows as 0.
double rounded(double value, double scale) {
    return std::round(value * scale) / scale + 0.0;
}

double percent2(double fraction) {
    return rounded(fraction * 100, 100);
}

// A week (its Monday, as days since 1970) and the index of its last point in the series.
struct WeeklyPoint {
    long long week;
    std::size_t last;
};

std::vector<WeeklyPoint> weeklyPoints(const std::vector<DatedLevel>& points) {
    std::vector<WeeklyPoint> weekly;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long long week = mondayOfWeek(points[i].date).time_since_epoch().count();
        if (!weekly.empty() && weekly.back().week == week) {
            weekly.back().last = i;
        } else {
            weekly.push_back(WeeklyPoint{week, i});
        }
    }
    return weekly;
}

} // namespace

std::vector<DatedLevel> weeklyCloses(const std::vector<DatedLevel>& points) {
    std::vector<DatedLevel> weekly;
    for (const WeeklyPoint& point : weeklyPoints(points)) {
        weekly.push_back(points[point.last]);
    }
    return weekly;
}

LevelTable alignWeekly(const std::vector<NamedSeries>& series) {
    std::vector<std::vector<WeeklyPoint>> weekly;
    long long firstWeek = 0;
    long long lastWeek = 0;
    for (const NamedSeries& one : series) {
        weekly.push_back(weeklyPoints(one.points));
        if (weekly.back().empty()) {
            return {};
        }
        firstWeek = std::max(firstWeek, weekly.back().front().week);
        lastWeek = std::max(lastWeek, weekly.back().back().week);
    }
    LevelTable table;
    for (const NamedSeries& one : series) {
        table.columns.push_back(one.name);
    }
    table.levels.resize(series.size());
    // One cursor per series: the index of its next weekly point not yet taken.
    std::vector<std::size_t> next(series.size(), 0);
    for (std::size_t i = 0; i < weekly.size(); ++i) {
        while (next[i] < weekly[i].size() && weekly[i][next[i]].week < firstWeek) {
            ++next[i];
        }
    }
    // Every week visited is the next week of some series, so each has a date; and every series has
    // a point at or before the first week, so each has a level to keep.
    for (long long week = firstWeek; week <= lastWeek;) {
        std::string date;
        long long following = lastWeek + 1;
        for (std::size_t i = 0; i < weekly.size(); ++i) {
            std::size_t& at = next[i];
            if (at < weekly[i].size() && weekly[i][at].week == week) {
                date = std::max(date, series[i].points[weekly[i][at].last].date);
                ++at;
            }
            table.levels[i].push_back(series[i].points[weekly[i][at - 1].last].level);
            if (at < weekly[i].size()) {
                following = std::min(following, weekly[i][at].week);
            }
        }
        table.dates.push_back(std::move(date));
        week = following;
    }
    return table;
}

SeriesStats seriesStats(const std::string& name, const std::vector<std::string>& dates,
                        const std::vector<double>& levels, int periodsPerYear) {
    const double first = levels.front();
    const double total = levels.back() / first - 1;
    const auto calendarDays = static_cast<double>((dayOfDate(dates.back()) - dayOfDate(dates.front())).count());
    const double annRet = total <= -1 ? -1 : std::min(std::pow(1 + total, 365.25 / calendarDays) - 1, figureCeiling);

    double peak = 1.0;
    double maxDD = 0;
    double sum = 0;
    std::vector<double> periodReturns;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double level = levels[k] / first;
        peak = std::max(peak, level);
        maxDD = std::min(maxDD, level / peak - 1);
        if (k > 0) {
            // A curve at 0 (everything lost) has nothing to grow from: its next period counts as 0.
            periodReturns.push_back(levels[k - 1] == 0 ? 0 : levels[k] / levels[k - 1] - 1);
            sum += periodReturns.back();
        }
    }
    double annVol = 0;
    if (periodReturns.size() >= 2) {
        const double mean = sum / static_cast<double>(periodReturns.size());
        double squares = 0;
        for (const double r : periodReturns) {
            squares += (r - mean) * (r - mean);
        }
        annVol = std::sqrt(squares / static_cast<double>(periodReturns.size() - 1)) * std::sqrt(periodsPerYear);
    }
    const double calmar = maxDD < 0 ? std::clamp(annRet / -maxDD, -figureCeiling, figureCeiling) : 0;
    return SeriesStats{name, percent2(total), percent2(annRet), percent2(maxDD), percent2(annVol), rounded(calmar, 100)};
}

ReturnsChart returnsChart(const LevelTable& table, int periodsPerYear) {
    ReturnsChart chart;
    if (table.dates.size() < 2 || table.columns.empty()) {
        return chart;
    }
    chart.dates = table.dates;
    chart.columns = table.columns;
    chart.rows.assign(table.dates.size(), std::vector<double>(table.columns.size()));
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        const std::vector<double>& levels = table.levels[column];
        for (std::size_t row = 0; row < levels.size(); ++row) {
            // Six decimals are far below what a chart shows and halve the reply.
            chart.rows[row][column] = rounded(levels[row] / levels.front() - 1, 1e6);
        }
        chart.stats.push_back(seriesStats(table.columns[column], table.dates, levels, periodsPerYear));
    }
    return chart;
}

std::vector<double> rebalancedLevels(const LevelTable& table, const std::vector<double>& weightsPercent) {
    std::vector<double> levels;
    levels.reserve(table.dates.size());
    for (std::size_t row = 0; row < table.dates.size(); ++row) {
        if (row == 0) {
            levels.push_back(1.0);
            continue;
        }
        double periodReturn = 0;
        for (std::size_t i = 0; i < weightsPercent.size(); ++i) {
            periodReturn += weightsPercent[i] / 100 * (table.levels[i][row] / table.levels[i][row - 1] - 1);
        }
        levels.push_back(levels.back() * (1 + periodReturn));
    }
    return levels;
}

ReturnsChart backtestChart(const std::vector<NamedSeries>& series, const std::vector<double>& weightsPercent) {
    LevelTable aligned = alignWeekly(series);
    if (aligned.dates.empty()) {
        return {};
    }
    LevelTable shown;
    shown.columns.push_back(portfolioColumn);
    shown.levels.push_back(rebalancedLevels(aligned, weightsPercent));
    for (std::size_t i = weightsPercent.size(); i < series.size(); ++i) {
        shown.columns.push_back(std::move(aligned.columns[i]));
        shown.levels.push_back(std::move(aligned.levels[i]));
    }
    shown.dates = std::move(aligned.dates);
    ReturnsChart chart = returnsChart(shown);
    // A benchmark's figures are what it did in the range, whatever the portfolio holds: on the
    // common weeks it would stand still through weeks only a member trades in (a holiday at home,
    // a market open abroad), and start where the latest member starts.
    for (std::size_t column = 1; column < chart.stats.size(); ++column) {
        const std::vector<DatedLevel> own = weeklyCloses(series[weightsPercent.size() + column - 1].points);
        if (own.size() < 2) {
            continue;
        }
        std::vector<std::string> dates;
        std::vector<double> levels;
        for (const DatedLevel& point : own) {
            dates.push_back(point.date);
            levels.push_back(point.level);
        }
        chart.stats[column] = seriesStats(chart.columns[column], dates, levels, weeksPerYear);
    }
    return chart;
}

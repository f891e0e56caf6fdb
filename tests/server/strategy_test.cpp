// The strategies' rules on small hand-made weekly series: what each holds, when it rebalances, the
// changes of its latest rebalance with their signs, and where a run starts.

#include "domain/calendar_date.h"
#include "strategy/registry.h"
#include "strategy/strategy_run.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Weights = std::vector<double>;

// The registered strategy of that name.
const Strategy& strategyNamed(const std::string& name) {
    for (const RegisteredStrategy& entry : registeredStrategies()) {
        if (entry.strategy->name() == name) {
            return *entry.strategy;
        }
    }
    throw std::invalid_argument("no strategy " + name);
}

// Weekly dates from `first`, one per close, and the closes as columns.
LevelTable weeklyTable(const std::string& first, const std::vector<std::vector<double>>& columns) {
    LevelTable table;
    for (std::size_t row = 0; row < columns.front().size(); ++row) {
        table.dates.push_back(isoDate(*parseIsoDate(first) + std::chrono::days{7 * row}));
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        table.columns.push_back("c" + std::to_string(i));
        table.levels.push_back(columns[i]);
    }
    return table;
}

std::vector<std::pair<std::string, double>> shown(const std::vector<Holding>& holdings) {
    std::vector<std::pair<std::string, double>> out;
    for (const Holding& holding : holdings) {
        out.emplace_back(holding.security.name, holding.weight);
    }
    return out;
}

struct HeldCase {
    std::size_t row;
    Weights weights;
};

TEST(StrategyRules, SizeRotationHoldsTheStrongerByFourWeeksOrBondsWhenBothFall) {
    const Strategy& rotation = strategyNamed("大小盘轮动");
    const LevelTable weekly = weeklyTable("2015-01-02", {
                                                            {100, 100, 100, 100, 110, 110, 110, 95, 110},  // 沪深300
                                                            {100, 100, 100, 100, 105, 120, 125, 90, 105},  // 中证500
                                                            {100, 100, 100, 100, 100, 100, 100, 100, 100}, // 十年国债
                                                        });
    EXPECT_EQ(rotation.lookbackWeeks(), 4u);
    for (const HeldCase& held : std::vector<HeldCase>{
             {4, {100, 0, 0}},  // +10 % against +5 %
             {5, {0, 100, 0}},  // +10 % against +20 %
             {7, {0, 0, 100}},  // both fell over four weeks: bonds
             {8, {100, 0, 0}},  // 0 % against 0 %: the large caps
         }) {
        SCOPED_TRACE(held.row);
        EXPECT_EQ(rotation.targetWeights(weekly, held.row), held.weights);
    }
}

TEST(StrategyRules, SectorMomentumHoldsTheTwoStrongestSectorsOfTheUniverseEqually) {
    const Strategy& sectors = strategyNamed("行业动量轮动");
    const std::vector<UniverseIndex> universe{{{"s.A", "银行", "A"}, "sector"},
                                              {{"s.W", "宽基", "W"}, "broad"},
                                              {{"s.B", "医药", "B"}, "sector"},
                                              {{"s.C", "煤炭", "C"}, "sector"}};
    std::vector<std::string> picked;
    for (const Security& security : sectors.inputs(universe)) {
        picked.push_back(security.code);
    }
    EXPECT_EQ(picked, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sectors.lookbackWeeks(), 8u);

    // Each row against the row eight weeks before it, where every close is 100.
    const LevelTable weekly = weeklyTable("2015-01-02", {
                                                            {100, 100, 100, 100, 100, 100, 100, 100, 130, 120, 105},
                                                            {100, 100, 100, 100, 100, 100, 100, 100, 110, 110, 100},
                                                            {100, 100, 100, 100, 100, 100, 100, 100, 90, 110, 120},
                                                        });
    for (const HeldCase& held : std::vector<HeldCase>{
             {8, {50, 50, 0}},   // +30 %, +10 %, -10 %
             {9, {50, 50, 0}},   // +20 %, +10 %, +10 %: of equals the one listed first
             {10, {50, 0, 50}},  // +5 %, 0 %, +20 %
         }) {
        SCOPED_TRACE(held.row);
        EXPECT_EQ(sectors.targetWeights(weekly, held.row), held.weights);
    }
}

TEST(StrategyRules, CalendarStrategiesRebalanceOnTheFirstWeekOfAMonthOrQuarter) {
    const Strategy& balance = strategyNamed("股债平衡");
    const Strategy& global = strategyNamed("全球配置");
    struct Case {
        const char* previous;
        const char* date;
        bool monthly;
        bool quarterly;
    };
    for (const Case& c : std::vector<Case>{
             {"2024-01-05", "2024-01-12", false, false},
             {"2024-01-26", "2024-02-02", true, false},
             {"2024-03-29", "2024-04-05", true, true},
             {"2024-12-27", "2025-01-03", true, true},
             {"2024-09-27", "2024-10-11", true, true},  // a week without closes between
         }) {
        SCOPED_TRACE(std::string(c.previous) + " " + c.date);
        EXPECT_EQ(balance.rebalancesOn(c.previous, c.date), c.monthly);
        EXPECT_EQ(global.rebalancesOn(c.previous, c.date), c.quarterly);
    }
    const LevelTable any = weeklyTable("2015-01-02", {{1}, {1}, {1}, {1}});
    EXPECT_EQ(balance.targetWeights(any, 0), (Weights{50, 50}));
    EXPECT_EQ(global.targetWeights(any, 0), (Weights{25, 25, 25, 25}));
    std::vector<std::string> held;
    for (const Security& security : global.inputs({})) {
        held.push_back(security.name);
    }
    EXPECT_EQ(held, (std::vector<std::string>{"沪深300", "纳斯达克", "黄金", "十年国债"}));
}

// A run of the balance strategy: bought on the first week, drifted in January, and put back to
// half and half on the first week of February. The benchmark is the last column.
TEST(StrategyRun, MonthlyRebalanceSellsWhatRoseAndBuysWhatFell) {
    const Strategy& balance = strategyNamed("股债平衡");
    const std::vector<Security> inputs = balance.inputs({});
    // Fridays from 2014-12-26: the first row is before 2015 and is left out.
    const LevelTable weekly = weeklyTable("2014-12-26", {
                                                            {90, 100, 120, 120, 120, 120, 120},
                                                            {50, 100, 100, 100, 100, 100, 100},
                                                            {90, 100, 120, 120, 120, 120, 120},
                                                        });
    const StrategyOutcome outcome = runStrategy(balance, inputs, weekly);
    // 2015-02-06 is the first week of February; the drifted weights are 60/110 and 50/110.
    EXPECT_EQ(outcome.day, "2015-02-06");
    EXPECT_EQ(shown(outcome.changes), (std::vector<std::pair<std::string, double>>{{"沪深300", -4.55}, {"十年国债", 4.55}}));
    EXPECT_EQ(shown(outcome.target), (std::vector<std::pair<std::string, double>>{{"沪深300", 50}, {"十年国债", 50}}));

    const ReturnsChart& chart = outcome.chart;
    EXPECT_EQ(chart.columns, (std::vector<std::string>{"本策略", "沪深300"}));
    EXPECT_EQ(chart.dates.front(), "2015-01-02");
    ASSERT_EQ(chart.rows.size(), 6u);
    EXPECT_EQ(chart.rows[1], (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(chart.rows[5], (std::vector<double>{0.1, 0.2}));
    ASSERT_EQ(chart.stats.size(), 2u);
    EXPECT_EQ(chart.stats[0].total, 10);
}

TEST(StrategyRun, ASwitchSellsTheWholeOldPositionAndLaterWeeksKeepTheLatestChange) {
    const Strategy& rotation = strategyNamed("大小盘轮动");
    const LevelTable weekly = weeklyTable("2015-01-02", {
                                                            {100, 100, 100, 100, 110, 110, 110, 111, 112},
                                                            {100, 100, 100, 100, 105, 120, 125, 126, 127},
                                                            {100, 100, 100, 100, 100, 100, 100, 100, 100},
                                                            {100, 100, 100, 100, 110, 110, 110, 111, 112},
                                                        });
    const StrategyOutcome outcome = runStrategy(rotation, rotation.inputs({}), weekly);
    // Four weeks of history first: the run starts on row 4 with the large caps, and switches on row 5.
    EXPECT_EQ(outcome.chart.dates.front(), "2015-01-30");
    EXPECT_EQ(outcome.day, "2015-02-06");
    EXPECT_EQ(shown(outcome.changes), (std::vector<std::pair<std::string, double>>{{"沪深300", -100}, {"中证500", 100}}));
    EXPECT_EQ(shown(outcome.target), (std::vector<std::pair<std::string, double>>{{"中证500", 100}}));
    // Row 5 earned the large caps' 0 %, row 6 the mid caps' 125/120.
    EXPECT_NEAR(outcome.chart.rows[2][0], 125.0 / 120 - 1, 1e-6);
}

TEST(StrategyRun, StartsWhereTheLastInputStartsWhenThatIsAfter2015) {
    const Strategy& balance = strategyNamed("股债平衡");
    const auto weeks = [](const std::string& first, const std::vector<double>& closes) {
        std::vector<DatedLevel> points;
        for (std::size_t i = 0; i < closes.size(); ++i) {
            points.push_back({isoDate(*parseIsoDate(first) + std::chrono::days{7 * i}), closes[i]});
        }
        return points;
    };
    // The bonds begin in March 2016, a year after the others. Nothing moves, so the monthly
    // rebalance of April trades nothing and the purchase at the start stays the latest change.
    const LevelTable weekly = alignWeekly({{"沪深300", weeks("2014-12-05", std::vector<double>(80, 100))},
                                           {"十年国债", weeks("2016-03-04", {100, 100, 100, 100, 100})},
                                           {"沪深300", weeks("2014-12-05", std::vector<double>(80, 100))}});
    const StrategyOutcome started = runStrategy(balance, balance.inputs({}), weekly);
    EXPECT_EQ(started.chart.dates.front(), "2016-03-04");
    EXPECT_EQ(started.day, "2016-03-04");
    EXPECT_EQ(shown(started.changes), (std::vector<std::pair<std::string, double>>{{"沪深300", 50}, {"十年国债", 50}}));

    // Without any date from the start on there is nothing to show.
    const StrategyOutcome none = runStrategy(balance, balance.inputs({}), weekly, "2030-01-01");
    EXPECT_TRUE(none.day.empty());
    EXPECT_TRUE(none.target.empty());
    EXPECT_TRUE(none.chart.dates.empty());
}

} // namespace

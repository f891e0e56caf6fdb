#pragma once

#include "domain/returns.h"
#include "strategy/strategy.h"

#include <string>
#include <vector>

// A strategy run over its inputs' history, as the strategy screens show it.

// A position, or a change of one: weight in percent, a sale negative.
struct Holding {
    Security security;
    double weight = 0;
};

struct StrategyOutcome {
    std::vector<Holding> target;   // the targets of the latest rebalance, held positions only
    std::vector<Holding> changes;  // what that rebalance bought (positive) and sold (negative)
    std::string day;               // its date; "" when the strategy has not started
    ReturnsChart chart;            // the strategy ("本策略") against the benchmark ("沪深300")
};

inline const std::string strategyColumn = "本策略";
inline const Security& benchmark = securities::hs300;
// Strategies start here, or later where their inputs start later.
inline const std::string strategyStart = "2015-01-01";

// Runs `strategy` on `weekly`: the weekly closes of `inputs` on common weeks (alignWeekly), in
// input order, and the benchmark's as the last column. The run starts on the first weekly date on
// or after `start` that has lookbackWeeks() rows before it, with the value 1 all in cash, and
// buys the first targets there. Each later week the portfolio earns its drifted weights' returns;
// when the targets differ from those held, or on a calendar rebalance, it trades back to them.
// No such date, or no inputs, gives an outcome with nothing in it.
StrategyOutcome runStrategy(const Strategy& strategy, const std::vector<Security>& inputs, const LevelTable& weekly,
                            const std::string& start = strategyStart);

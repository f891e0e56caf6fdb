/*
 * Replays a strategy week by week over its closes and keeps the latest trade and the value curve.
 * Two sets of weights run side by side in runStrategy(): `target` is what the rule last asked for,
 * `weights` is what those holdings have drifted to since. A week's return is booked before the
 * rule is asked again, so a decision made on a week's close earns from the following week on.
 */
#include "strategy/strategy_run.h"

#include <cmath>

namespace {

// Weights are shown in hundredths of a percent; + 0.0 turns a negative zero into zero.
double hundredths(double percent) {
    return std::round(percent * 100) / 100 + 0.0;
}

// The trades that take the drifted weights `held` to `target`, in input order: a purchase
// positive, a sale negative. A weight that moves by less than a hundredth is left out.
std::vector<Holding> trades(const std::vector<Security>& inputs, const std::vector<double>& held,
                            const std::vector<double>& target) {
    std::vector<Holding> changes;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const double change = hundredths(target[i] - held[i]);
        if (change != 0) {
            changes.push_back({inputs[i], change});
        }
    }
    return changes;
}

std::vector<Holding> positions(const std::vector<Security>& inputs, const std::vector<double>& weights) {
    std::vector<Holding> held;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (hundredths(weights[i]) > 0) {
            held.push_back({inputs[i], hundredths(weights[i])});
        }
    }
    return held;
}

} // namespace

StrategyOutcome runStrategy(const Strategy& strategy, const std::vector<Security>& inputs, const LevelTable& weekly,
                            const std::string& start) {
    StrategyOutcome outcome;
    const std::size_t count = inputs.size();
    const std::vector<std::string>& dates = weekly.dates;
    std::size_t first = strategy.lookbackWeeks();
    // Dates compare as text, which is right for yyyy-MM-dd because the year comes first and the
    // digits are padded.
    while (first < dates.size() && dates[first] < start) {
        ++first;
    }
    if (count == 0 || first >= dates.size()) {
        return outcome;
    }
    // What the rule sees: the inputs alone, without the benchmark.
    LevelTable closes{dates, {weekly.columns.begin(), weekly.columns.begin() + static_cast<std::ptrdiff_t>(count)},
                      {weekly.levels.begin(), weekly.levels.begin() + static_cast<std::ptrdiff_t>(count)}};
    const std::vector<double>& benchmarkCloses = weekly.levels[count];

    std::vector<double> target = strategy.targetWeights(closes, first);
    outcome.changes = trades(inputs, std::vector<double>(count, 0.0), target);
    outcome.day = dates[first];
    std::vector<double> weights = target;  // drifted with each week's returns until the next trade
    double value = 1.0;
    LevelTable shown{{dates[first]}, {strategyColumn, benchmark.name}, {{value}, {benchmarkCloses[first]}}};
    for (std::size_t row = first + 1; row < dates.size(); ++row) {
        std::vector<double> growth(count);
        double periodReturn = 0;
        for (std::size_t i = 0; i < count; ++i) {
            growth[i] = closes.levels[i][row] / closes.levels[i][row - 1];
            // Weights that add up to less than 100 leave cash, which adds nothing to the return.
            periodReturn += weights[i] / 100 * (growth[i] - 1);
        }
        value *= 1 + periodReturn;
        for (std::size_t i = 0; i < count; ++i) {
            // A weight grows with its security and shrinks against the whole. From 50 and 50, with
            // one security up 10% and the other flat, the period return is 0.05 and the weights
            // become 52.38 and 47.62.
            weights[i] *= growth[i] / (1 + periodReturn);
        }
        std::vector<double> next = strategy.targetWeights(closes, row);
        // The new targets are compared with the old ones, not with the drifted weights; otherwise
        // drift alone would set off a trade.
        if (next != target || strategy.rebalancesOn(dates[row - 1], dates[row])) {
            std::vector<Holding> changed = trades(inputs, weights, next);
            // When no weight moves by a visible amount, the last real trade and its date stay on
            // show, though the weights are still set to the targets.
            if (!changed.empty()) {
                outcome.changes = std::move(changed);
                outcome.day = dates[row];
            }
            weights = next;
            target = std::move(next);
        }
        shown.dates.push_back(dates[row]);
        shown.levels[0].push_back(value);
        shown.levels[1].push_back(benchmarkCloses[row]);
    }
    outcome.target = positions(inputs, target);
    outcome.chart = returnsChart(shown);
    return outcome;
}

/*
 * Computes the outcome of each registered strategy from stored closes and replaces the stored
 * results in one step. A run reads the whole index universe, lets each strategy pick its inputs
 * from it, aligns their closes by week together with the benchmark and stores the outcome as JSON.
 * Closes are shared between strategies through a map that lives for one run. The work is started
 * by a job of its own or as the tail of the price job.
 */
#include "jobs/strategy_job.h"

#include "domain/clock.h"
#include "store/index_price_store.h"
#include "store/index_store.h"
#include "store/strategy_store.h"
#include "strategy/outcome_json.h"
#include "strategy/registry.h"

#include <map>

namespace {

constexpr int universePage = 100;

std::vector<UniverseIndex> readUniverse(const IndexStore& indices) {
    std::vector<UniverseIndex> universe;
    long long after = 0;
    // Each page starts after the last `bdid` of the one before, and the first empty page ends the
    // loop. This relies on pages ordered by `bdid` and on ids above 0.
    for (std::vector<IndexRecord> page; !(page = indices.page(after, universePage)).empty();) {
        for (const IndexRecord& record : page) {
            universe.push_back({{record.secid, record.name, record.code}, record.category});
        }
        after = page.back().bdid;
    }
    return universe;
}

} // namespace

Job StrategyJob::job() {
    return Job{name, Schedule::onTradingDays(16, 0), [this](const JobContext& context) { return run(context); }};
}

Job StrategyJob::after(Job prices) {
    // The closure keeps `this`, so this object must outlive the returned job.
    prices.run = [this, fetch = std::move(prices.run)](const JobContext& context) {
        JobResult result = fetch(context);
        try {
            const JobResult strategies = run(context);
            // Only the error text is taken over; items and failures stay those of the price run. A
            // non-empty text on either side is kept, joined by "; ".
            result.error += strategies.error.empty() ? "" : (result.error.empty() ? "" : "; ") + strategies.error;
        } catch (const std::exception& error) {
            result.error += (result.error.empty() ? "strategies: " : "; strategies: ") + std::string(error.what());
        }
        return result;
    };
    return prices;
}

JobResult StrategyJob::run(const JobContext& context) {
    const std::lock_guard lock(running_);
    const std::vector<UniverseIndex> universe = readUniverse(indices_);
    // Strategies share securities; each one's closes are read once a run.
    std::map<std::string, std::vector<DatedLevel>> closesBySecid;
    const auto series = [&](const Security& security) {
        auto [found, added] = closesBySecid.try_emplace(security.secid);
        if (added) {
            for (const DailyClose& close : prices_.closes(security.secid, "", "")) {
                found->second.push_back({close.date, close.close});
            }
        }
        return NamedSeries{security.name, found->second};
    };

    JobResult result;
    std::vector<StrategyResult> results;
    for (const RegisteredStrategy& entry : registeredStrategies()) {
        if (context.stop.stop_requested()) {
            result.error = "stopped at shutdown";
            // Returns before replaceAll, so the results of the previous run stay whole.
            return result;
        }
        const std::vector<Security> inputs = entry.strategy->inputs(universe);
        std::vector<NamedSeries> weekly;
        for (const Security& security : inputs) {
            weekly.push_back(series(security));
        }
        // The benchmark goes last, so `weekly` holds one series more than `inputs`, whose order it
        // otherwise follows.
        weekly.push_back(series(benchmark));
        const StrategyOutcome outcome = runStrategy(*entry.strategy, inputs, alignWeekly(weekly));
        results.push_back({entry.id, outcomeJson(outcome).dump(), clock_.now()});
        // Counted once it has a history to show; the others wait for their inputs' closes.
        result.items += outcome.day.empty() ? 0 : 1;
    }
    results_.replaceAll(results);
    return result;
}

/*
 * Builds the list of strategies on first use and answers from it which strategy has an id and
 * which securities they need.
 */
#include "strategy/registry.h"

#include "strategy/strategy_run.h"

#include <algorithm>
#include <set>

const std::vector<RegisteredStrategy>& registeredStrategies() {
    // Initialised once, even if several threads call first, and kept until the program ends, so
    // pointers from findStrategy stay valid.
    static const std::vector<RegisteredStrategy> all = [] {
        std::vector<RegisteredStrategy> list;
        list.push_back({1, makeSizeRotation()});
        list.push_back({2, makeSectorMomentum()});
        list.push_back({3, makeStockBondBalance()});
        list.push_back({4, makeGlobalAllocation()});
        return list;
    }();
    return all;
}

const Strategy* findStrategy(long long id) {
    const auto& all = registeredStrategies();
    const auto found =
        std::find_if(all.begin(), all.end(), [id](const RegisteredStrategy& entry) { return entry.id == id; });
    return found == all.end() ? nullptr : found->strategy.get();
}

// The set merges securities that strategies share and yields the ids sorted; the benchmark is
// included even if no strategy names it.
std::vector<std::string> strategySecurityIds() {
    std::set<std::string> ids{benchmark.secid};
    for (const RegisteredStrategy& entry : registeredStrategies()) {
        // Without a universe a strategy names only the securities it holds whatever the universe.
        for (const Security& security : entry.strategy->inputs({})) {
            ids.insert(security.secid);
        }
    }
    return {ids.begin(), ids.end()};
}

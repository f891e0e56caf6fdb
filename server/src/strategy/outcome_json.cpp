/*
 * Turns a strategy's outcome into nested JSON, its target and its changes passing through the same
 * list builder.
 */
#include "strategy/outcome_json.h"

#include "domain/chart_json.h"

#include <cmath>

namespace {

// A whole percent as an integer (50, not 50.0), which the screens show as received.
nlohmann::json weightJson(double weight) {
    // 25.0 equals its truncated value and is written as 25; 33.5 differs from 33 and stays 33.5.
    return weight == std::trunc(weight) ? nlohmann::json(static_cast<long long>(weight)) : nlohmann::json(weight);
}

nlohmann::json holdingsJson(const std::vector<Holding>& holdings) {
    // Made an array at once, so that no holdings give [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const Holding& holding : holdings) {
        list.push_back({{"bdinfo", {{"name", holding.security.name}, {"code", holding.security.code}}},
                        {"weight", weightJson(holding.weight)}});
    }
    return list;
}

} // namespace

nlohmann::json outcomeJson(const StrategyOutcome& outcome) {
    return {{"exchange_info",
             {{"target", holdingsJson(outcome.target)},
              {"change_sign", holdingsJson(outcome.changes)},
              {"day", outcome.day}}},
            {"yeji_data", chartJson(outcome.chart)}};
}

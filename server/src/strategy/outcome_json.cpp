#include "strategy/outcome_json.h"

#include "domain/chart_json.h"

namespace {

nlohmann::json holdingsJson(const std::vector<Holding>& holdings) {
    nlohmann::json list = nlohmann::json::array();
    for (const Holding& holding : holdings) {
        list.push_back({{"bdinfo", {{"name", holding.security.name}, {"code", holding.security.code}}},
                        {"weight", holding.weight}});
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

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// A strategy's computed results, as the detail reply sends them (JSON text).
struct StrategyResult {
    long long strategyId = 0;
    std::string detail;
    std::int64_t computedAt = 0;
};

// The strategies' results (strategy_results), replaced together by each run of the strategy job
// and read by the detail requests.
class StrategyStore {
public:
    explicit StrategyStore(Database& database) : database_(database) {}

    // Replaces every stored result with `results` in one transaction.
    void replaceAll(const std::vector<StrategyResult>& results);
    // The stored result of a strategy, if a run has computed one.
    std::optional<StrategyResult> find(long long strategyId) const;

private:
    Database& database_;
};

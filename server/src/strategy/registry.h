#pragma once

#include "strategy/strategy.h"

#include <memory>
#include <string>
#include <vector>

// The strategies the server publishes, each under an id that stays with it.
struct RegisteredStrategy {
    long long id;
    std::unique_ptr<Strategy> strategy;
};

// In id order.
const std::vector<RegisteredStrategy>& registeredStrategies();
const Strategy* findStrategy(long long id);
// The security ids strategies hold without picking them from the universe, and the benchmark's:
// the price job keeps their closes beside the universe's.
std::vector<std::string> strategySecurityIds();

// One maker per strategy file.
std::unique_ptr<Strategy> makeSizeRotation();
std::unique_ptr<Strategy> makeSectorMomentum();
std::unique_ptr<Strategy> makeStockBondBalance();
std::unique_ptr<Strategy> makeGlobalAllocation();

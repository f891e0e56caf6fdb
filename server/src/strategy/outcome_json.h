#pragma once

#include "strategy/strategy_run.h"

#include <nlohmann/json.hpp>

// The part of a strategy's detail reply that a run computes: exchange_info {target, change_sign,
// day}, each position {bdinfo {name, code}, weight}, and yeji_data, its returns chart.
nlohmann::json outcomeJson(const StrategyOutcome& outcome);

#pragma once

#include "domain/returns.h"

#include <memory>
#include <string>
#include <vector>

// A trading strategy: a rule over the weekly closes of the securities it may hold, run by
// runStrategy (strategy_run.h). A new strategy is one file with a class over this interface, its
// maker declared in registry.h and one line in registry.cpp.

// A security a strategy holds: where its prices come from, and how a holding shows it.
struct Security {
    std::string secid;
    std::string name;
    std::string code;
};

// An index of the universe, for strategies that pick what they hold from it.
struct UniverseIndex {
    Security security;
    std::string category;
};

class Strategy {
public:
    virtual ~Strategy() = default;

    virtual std::string name() const = 0;
    // What the rule does, in a paragraph for an investor.
    virtual std::string mark() const = 0;
    // The securities it may hold, in the order of the weights it gives.
    virtual std::vector<Security> inputs(const std::vector<UniverseIndex>& universe) const = 0;
    // Weeks of closes the rule needs before the week of its first decision.
    virtual std::size_t lookbackWeeks() const { return 0; }
    // The target weights in percent, one per input, on weekly row `row` of `weekly` (the inputs'
    // weekly closes, columns in input order), from closes up to that row. The rest of 100 is cash.
    virtual std::vector<double> targetWeights(const LevelTable& weekly, std::size_t row) const = 0;
    // Whether drifted weights go back to the targets on `date` although the targets stay the same:
    // a calendar rebalance. `previous` is the weekly date before it.
    virtual bool rebalancesOn(const std::string& /*previous*/, const std::string& /*date*/) const { return false; }
};

// The securities several strategies share.
namespace securities {
inline const Security hs300{"1.000300", "沪深300", "000300"};
inline const Security csi500{"1.000905", "中证500", "000905"};
inline const Security treasury10y{"1.511260", "十年国债", "H11077"};
inline const Security nasdaq{"100.NDX", "纳斯达克", "NDX"};
inline const Security gold{"101.GC00Y", "黄金", "AU9999"};
} // namespace securities

// Momentum over `weeks`: the close on `row` over the close `weeks` rows before, less 1.
double momentum(const LevelTable& weekly, std::size_t input, std::size_t row, std::size_t weeks);
// Whether `date` is in a later month, or quarter, than `previous` ("yyyy-MM-dd" both).
bool newMonth(const std::string& previous, const std::string& date);
bool newQuarter(const std::string& previous, const std::string& date);

#pragma once

#include "domain/account_totals.h"
#include "domain/money.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Shares are sent as decimal texts with this many places ("0.234568").
constexpr int shareDecimals = 6;

// One asset of an account as its breakdown by tag sees it: quantity × price in its currency
// (negative for a debt), and the group it falls in (one of the groups 0 … groupCount − 1).
struct GroupedHolding {
    CurrencyAmount value;
    std::size_t group = 0;
};

// How an account's worth splits over groups and over its assets, in CNY. A share is a part of the
// account's positive worth: a debt adds nothing to it, so every share lies in 0–1.
struct TagShares {
    std::vector<Money> groupWorth;    // the sum of each group's positive values
    std::vector<Money> groupRate;     // each group's share
    std::vector<Money> holdingWorth;  // each holding's value, negative for a debt
    std::vector<Money> holdingRate;   // each holding's share, 0 for a debt
};

// Converts every value exactly into CNY with `cnyPerUnit` (as accountTotals does) and computes the
// shares. Throws std::invalid_argument for a currency without a rate or a group out of range.
TagShares tagShares(const std::vector<GroupedHolding>& holdings, std::size_t groupCount,
                    const std::map<std::string, Money>& cnyPerUnit);

// Each worth's part of the sum of the positive ones, with shareDecimals places; 0 for a worth
// that is not positive, and all 0 when none is. The parts are rounded so that they add up to
// exactly 1: each is first rounded half-up, and what that leaves over or short, some millionths,
// goes to the parts whose rounding lost (or gained) the most, so a ring chart closes.
std::vector<Money> positiveShares(const std::vector<Money>& worths);

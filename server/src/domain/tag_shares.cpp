/*
 * Converts holdings to CNY, sums them per group and expresses groups and holdings as rounded
 * shares of their positive total. Both share lists come from positiveShares, each rounded
 * separately, so the holding shares within a group need not add up to exactly that group's share.
 */
#include "domain/tag_shares.h"

#include <algorithm>
#include <stdexcept>

namespace {

// CNY gets no special case: the map needs a positive rate for it as well.
Money cnyValue(const CurrencyAmount& value, const std::map<std::string, Money>& cnyPerUnit) {
    const auto rate = cnyPerUnit.find(value.currency);
    if (rate == cnyPerUnit.end() || !rate->second.isPositive()) {
        throw std::invalid_argument("no exchange rate for " + value.currency);
    }
    return value.amount * rate->second;
}

} // namespace

TagShares tagShares(const std::vector<GroupedHolding>& holdings, std::size_t groupCount,
                    const std::map<std::string, Money>& cnyPerUnit) {
    TagShares shares;
    shares.groupWorth.resize(groupCount);
    for (const GroupedHolding& holding : holdings) {
        if (holding.group >= groupCount) {
            throw std::invalid_argument("a holding outside the groups");
        }
        const Money worth = cnyValue(holding.value, cnyPerUnit);
        // Stored even when zero or negative, so that the results stay index for index with the
        // holdings.
        shares.holdingWorth.push_back(worth);
        if (worth.isPositive()) {
            shares.groupWorth[holding.group] += worth;
        }
    }
    shares.groupRate = positiveShares(shares.groupWorth);
    shares.holdingRate = positiveShares(shares.holdingWorth);
    return shares;
}

// Entries that are not positive get no share; the others are rounded and then adjusted by single
// steps until they add up to exactly 1.
std::vector<Money> positiveShares(const std::vector<Money>& worths) {
    Money total;
    std::vector<std::size_t> positive;
    for (std::size_t i = 0; i < worths.size(); ++i) {
        if (worths[i].isPositive()) {
            total += worths[i];
            positive.push_back(i);
        }
    }
    std::vector<Money> shares(worths.size());
    if (positive.empty()) {
        return shares;
    }
    // What rounding each share lost, measured to Money's full precision.
    std::vector<Money> lost(worths.size());
    // What is still to hand out; it goes negative when rounding up gave away too much.
    Money rest = Money::whole(1);
    for (const std::size_t i : positive) {
        shares[i] = Money::ratio(worths[i], total, shareDecimals);
        lost[i] = Money::ratio(worths[i], total) - shares[i];
        rest -= shares[i];
    }
    // Half-up rounding of n parts is off by at most n/2 steps, so no part moves twice.
    std::stable_sort(positive.begin(), positive.end(), [&](std::size_t a, std::size_t b) { return lost[a] > lost[b]; });
    Money step = Money::whole(1);  // one unit of the last place
    for (int place = 0; place < shareDecimals; ++place) {
        step = step / Money::whole(10);
    }
    // The parts that lost most gain first. With one decimal, three equal worths get 0.3 each, and
    // the first takes the remaining 0.1.
    for (auto it = positive.begin(); rest.isPositive(); ++it, rest -= step) {
        shares[*it] += step;
    }
    // Taken back from the end, where rounding up gained most: 0.25 and 0.75 become 0.3 and 0.8,
    // and the last drops to 0.7.
    for (auto it = positive.rbegin(); rest.isNegative(); ++it, rest += step) {
        shares[*it] -= step;
    }
    return shares;
}

// How an account's worth splits over tag groups and over its assets: conversion into CNY, debts
// that add nothing, and shares rounded so that they close at exactly 1.

#include "domain/tag_shares.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

Money m(const char* text) {
    return *Money::parse(text);
}

std::vector<std::string> texts(const std::vector<Money>& amounts, int decimals) {
    std::vector<std::string> result;
    for (const Money& amount : amounts) {
        result.push_back(amount.text(decimals));
    }
    return result;
}

const std::map<std::string, Money> rates{{"CNY", m("1")}, {"USD", m("7.2")}, {"HKD", m("0.92")}};

// Worth in CNY at USD 7.2 and HKD 0.92:
//   group 0: 100 × 6.2 CNY = 620; 10 × 21.5 USD = 215 USD = 1548        → 2168
//   group 1: 1000 × 1.25 HKD = 1250 HKD = 1150; a loan of −800 CNY       → 1150 (the loan adds nothing)
//   group 2: 282 CNY                                                      → 282
// Positive worth 3600. Shares 2168/3600 = 0.6022222…, 1150/3600 = 0.3194444…, 282/3600 = 0.0783333…
// round to 0.602222 + 0.319444 + 0.078333 = 0.999999; the missing millionth goes to the share
// that rounding cut most (0.3194444… → 0.319445).
TEST(TagShares, SplitsPositiveWorthOverGroupsAndAssets) {
    const std::vector<GroupedHolding> holdings{
        {{m("620"), "CNY"}, 0}, {{m("215"), "USD"}, 0}, {{m("1250"), "HKD"}, 1},
        {{m("-800"), "CNY"}, 1}, {{m("282"), "CNY"}, 2},
    };
    const TagShares shares = tagShares(holdings, 4, rates);
    EXPECT_EQ(texts(shares.groupWorth, 2), (std::vector<std::string>{"2168.00", "1150.00", "282.00", "0.00"}));
    EXPECT_EQ(texts(shares.groupRate, 6),
              (std::vector<std::string>{"0.602222", "0.319445", "0.078333", "0.000000"}));
    EXPECT_EQ(texts(shares.holdingWorth, 2),
              (std::vector<std::string>{"620.00", "1548.00", "1150.00", "-800.00", "282.00"}));
    // 620/3600 = 0.1722222…, 1548/3600 = 0.43, 1150/3600 = 0.3194444… (given the millionth), 282/3600.
    EXPECT_EQ(texts(shares.holdingRate, 6),
              (std::vector<std::string>{"0.172222", "0.430000", "0.319445", "0.000000", "0.078333"}));
}

TEST(TagShares, SharesAlwaysCloseAtOne) {
    const auto sum = [](const std::vector<Money>& shares) {
        Money total;
        for (const Money& share : shares) {
            total += share;
        }
        return total.exact();
    };
    const struct {
        const char* name;
        std::vector<Money> worths;
        std::vector<std::string> shares;
    } cases[] = {
        // 1/6 = 0.1666666… rounds up six times: the two millionths too many come off the last two.
        {"rounding up overshoots", std::vector<Money>(6, m("1")),
         {"0.166667", "0.166667", "0.166667", "0.166667", "0.166666", "0.166666"}},
        // 1/7 = 0.1428571… rounds down seven times: the first takes the millionth left.
        {"rounding down falls short", std::vector<Money>(7, m("5")),
         {"0.142858", "0.142857", "0.142857", "0.142857", "0.142857", "0.142857", "0.142857"}},
        {"a debt and nothing are no part", {m("-5"), m("0"), m("2"), m("1")},
         {"0.000000", "0.000000", "0.666667", "0.333333"}},
    };
    for (const auto& c : cases) {
        const std::vector<Money> shares = positiveShares(c.worths);
        EXPECT_EQ(texts(shares, 6), c.shares) << c.name;
        EXPECT_EQ(sum(shares), "1") << c.name;
    }
}

TEST(TagShares, NothingPositiveHasNoShares) {
    EXPECT_EQ(texts(positiveShares({m("-5"), m("0")}), 6), (std::vector<std::string>{"0.000000", "0.000000"}));
    EXPECT_TRUE(positiveShares({}).empty());
    const TagShares onlyDebt = tagShares({{{m("-100"), "USD"}, 0}}, 2, rates);
    EXPECT_EQ(texts(onlyDebt.groupRate, 6), (std::vector<std::string>{"0.000000", "0.000000"}));
    EXPECT_EQ(texts(onlyDebt.holdingWorth, 2), (std::vector<std::string>{"-720.00"}));
}

TEST(TagShares, RefusesAnUnknownCurrencyOrGroup) {
    EXPECT_THROW(tagShares({{{m("1"), "EUR"}, 0}}, 1, rates), std::invalid_argument);
    EXPECT_THROW(tagShares({{{m("1"), "CNY"}, 1}}, 1, rates), std::invalid_argument);
}

} // namespace

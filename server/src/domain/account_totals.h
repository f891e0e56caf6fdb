#pragma once

#include "domain/money.h"

#include <map>
#include <string>
#include <vector>

// An amount in a currency ("CNY", "USD", "HKD").
struct CurrencyAmount {
    Money amount;
    std::string currency;
};

// What an account's, or several merged accounts', figures are computed from.
struct TotalsInput {
    std::vector<CurrencyAmount> openings;     // the opening amounts, negative for a debt
    std::vector<CurrencyAmount> assetValues;  // quantity × price of each asset, negative for a liability
    std::vector<CurrencyAmount> transfersIn;
    std::vector<CurrencyAmount> transfersOut;
};

// The figures in one currency, as two-decimal texts:
// total = the positive asset values; zfz = the negative ones, as a positive number;
// jzc = total − zfz; fzl = zfz ÷ total in percent with "%" ("0.00%" for a total of 0);
// shouyi = jzc − (openings + transfers in − transfers out).
struct AccountTotals {
    std::string total;
    std::string zfz;
    std::string jzc;
    std::string fzl;
    std::string shouyi;
};

// Every amount is converted exactly into `currency` through CNY with `cnyPerUnit` (CNY per one
// unit of each currency, "CNY" = 1); the figures are rounded only when they become texts. Throws
// std::invalid_argument when a currency has no rate.
AccountTotals accountTotals(const TotalsInput& input, const std::map<std::string, Money>& cnyPerUnit,
                            const std::string& currency);

// The sum of `amounts` in `currency`, converted exactly through CNY as the figures are. Throws
// std::invalid_argument when a currency has no rate.
Money sumIn(const std::vector<CurrencyAmount>& amounts, const std::map<std::string, Money>& cnyPerUnit,
            const std::string& currency);

#pragma once

#include "domain/account_totals.h"
#include "store/account_store.h"

#include <cstdint>
#include <string>
#include <vector>

class AssetStore;
class FxRateStore;
class TransferStore;

// The figures of one account, or of several merged ones, as they stand now: from their openings,
// the assets they hold, every transfer and the latest FX rates. The accounts' summary shows them;
// the weekly snapshots keep their net assets.
class AccountFigures {
public:
    AccountFigures(const AssetStore& assets, const TransferStore& transfers, const FxRateStore& fxRates)
        : assets_(assets), transfers_(transfers), fxRates_(fxRates) {}

    // The figures in `currency`. Throws std::overflow_error when quantities and prices that each
    // fit give a product or sum that does not.
    AccountTotals totals(std::int64_t userId, const std::vector<Account>& accounts, const std::string& currency) const;

private:
    const AssetStore& assets_;
    const TransferStore& transfers_;
    const FxRateStore& fxRates_;
};

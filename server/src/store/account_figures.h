#pragma once

#include "domain/account_totals.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/transfer_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class FxRateStore;

// One user's assets and transfers grouped by account, read once, with the latest FX rates: every
// account's figures come from it without reading the user's rows again.
class AccountBooks {
public:
    AccountBooks(const std::vector<AssetWorth>& assets, const std::vector<TransferFlow>& transfers,
                 std::map<std::string, Money> rates);

    // The figures of one account, or of several merged ones, in `currency`. Throws
    // std::overflow_error when quantities and prices that each fit give a product or sum that
    // does not.
    AccountTotals totals(const std::vector<Account>& accounts, const std::string& currency) const;
    // The account's transfers, in no particular order.
    const std::vector<TransferFlow>& transfers(std::int64_t accountId) const;

private:
    std::unordered_map<std::int64_t, std::vector<AssetWorth>> assets_;
    std::unordered_map<std::int64_t, std::vector<TransferFlow>> transfers_;
    std::map<std::string, Money> rates_;
};

// The figures of accounts as they stand now: from their openings, the assets they hold, every
// transfer and the latest FX rates. The accounts' summary shows them; the totals and the weekly
// snapshots keep their net assets.
class AccountFigures {
public:
    AccountFigures(const AssetStore& assets, const TransferStore& transfers, const FxRateStore& fxRates)
        : assets_(assets), transfers_(transfers), fxRates_(fxRates) {}

    // The user's books, for the figures of any of their accounts.
    AccountBooks books(std::int64_t userId) const;
    // The figures of one account, or of several merged ones, in `currency`; throws as
    // AccountBooks::totals does.
    AccountTotals totals(std::int64_t userId, const std::vector<Account>& accounts, const std::string& currency) const;

private:
    const AssetStore& assets_;
    const TransferStore& transfers_;
    const FxRateStore& fxRates_;
};

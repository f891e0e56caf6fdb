/*
 * Works out account totals in memory from one user's rows. AccountFigures::books reads the asset
 * worths, transfer flows and latest rates, and AccountBooks copies the rows into groups by
 * account. Its totals then gathers the rows of the accounts asked for and leaves the sums to
 * accountTotals. One AccountBooks can answer for many selections without reading the stores again,
 * but doesn't see later changes.
 */
#include "store/account_figures.h"

#include "store/fx_rate_store.h"

namespace {

template <typename Row>
const std::vector<Row>& rowsOf(const std::unordered_map<std::int64_t, std::vector<Row>>& byAccount,
                               std::int64_t accountId) {
    // Static, so that the reference returned for an account without rows stays valid after the
    // call.
    static const std::vector<Row> none;
    const auto found = byAccount.find(accountId);
    return found == byAccount.end() ? none : found->second;
}

} // namespace

AccountBooks::AccountBooks(const std::vector<AssetWorth>& assets, const std::vector<TransferFlow>& transfers,
                           std::map<std::string, Money> rates)
    : rates_(std::move(rates)) {
    for (const AssetWorth& asset : assets) {
        assets_[asset.accountId].push_back(asset);
    }
    for (const TransferFlow& transfer : transfers) {
        transfers_[transfer.accountId].push_back(transfer);
    }
}

AccountTotals AccountBooks::totals(const std::vector<Account>& accounts, const std::string& currency) const {
    TotalsInput input;
    for (const Account& account : accounts) {
        input.openings.push_back({account.fields.initAmount, account.fields.initCurrency});
        for (const AssetWorth& asset : rowsOf(assets_, account.id)) {
            // Each value keeps its own currency: 100 at 1650.5 CNY goes in as 165050 CNY.
            input.assetValues.push_back({asset.num * asset.price, asset.currency});
        }
        for (const TransferFlow& transfer : transfers(account.id)) {
            // Any changeType other than 1 counts as money out.
            auto& flows = transfer.changeType == 1 ? input.transfersIn : input.transfersOut;
            flows.push_back({transfer.amount, transfer.currency});
        }
    }
    return accountTotals(input, rates_, currency);
}

const std::vector<TransferFlow>& AccountBooks::transfers(std::int64_t accountId) const {
    return rowsOf(transfers_, accountId);
}

AccountBooks AccountFigures::books(std::int64_t userId) const {
    return AccountBooks(assets_.worthOf(userId), transfers_.flowsOf(userId), fxRates_.latest());
}

AccountTotals AccountFigures::totals(std::int64_t userId, const std::vector<Account>& accounts,
                                     const std::string& currency) const {
    return books(userId).totals(accounts, currency);
}

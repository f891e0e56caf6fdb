#include "store/account_figures.h"

#include "store/asset_store.h"
#include "store/fx_rate_store.h"
#include "store/transfer_store.h"

AccountTotals AccountFigures::totals(std::int64_t userId, const std::vector<Account>& accounts,
                                     const std::string& currency) const {
    TotalsInput input;
    std::vector<std::int64_t> ids;
    for (const Account& account : accounts) {
        input.openings.push_back({account.fields.initAmount, account.fields.initCurrency});
        ids.push_back(account.id);
    }
    for (const AssetWorth& asset : assets_.worthIn(userId, ids)) {
        input.assetValues.push_back({asset.num * asset.price, asset.currency});
    }
    for (const TransferFlow& transfer : transfers_.flowsIn(userId, ids)) {
        auto& flows = transfer.changeType == 1 ? input.transfersIn : input.transfersOut;
        flows.push_back({transfer.amount, transfer.currency});
    }
    return accountTotals(input, fxRates_.latest(), currency);
}

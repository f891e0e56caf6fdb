#pragma once

#include <string>

class AccountStore;
class AccountTotalStore;
class AssetStore;
class Clock;
class FxRateStore;
class Router;
class TransferStore;
struct Quotas;
struct Reply;
struct Request;

// "/jizhang/accounts…": the caller's bookkeeping accounts, and the figures of one account or of
// several merged ones, computed on each read from the assets, the transfers and the latest FX
// rates; the list carries each account's stored net assets, which cost no computing. Logged-in
// users only; every id passes callerAccounts.
class JizhangAccountsApi {
public:
    JizhangAccountsApi(AccountStore& accounts, const AssetStore& assets, const TransferStore& transfers,
                       const FxRateStore& fxRates, const AccountTotalStore& totals, const Clock& clock,
                       const Quotas& quotas)
        : accounts_(accounts), assets_(assets), transfers_(transfers), fxRates_(fxRates), totals_(totals),
          clock_(clock), quotas_(quotas) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply add(const Request& request);
    Reply update(const Request& request);
    Reply remove(const Request& request);
    Reply list(const Request& request);
    Reply summary(const Request& request);

private:
    AccountStore& accounts_;
    const AssetStore& assets_;
    const TransferStore& transfers_;
    const FxRateStore& fxRates_;
    const AccountTotalStore& totals_;
    const Clock& clock_;
    const Quotas& quotas_;
};

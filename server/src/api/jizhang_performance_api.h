#pragma once

#include "api/index_price_cache.h"

#include <string>

class AccountStore;
class FxRateStore;
class IndexPriceStore;
class IndexStore;
class Router;
class SnapshotStore;
struct Reply;
struct Request;

// "/jizhang/performance/…": the return of one account, or of merged accounts, from their weekly
// snapshots, beside benchmark indices. Logged-in users only; every account id passes callerAccounts.
class JizhangPerformanceApi {
public:
    JizhangPerformanceApi(const AccountStore& accounts, const SnapshotStore& snapshots, const FxRateStore& fxRates,
                          const IndexStore& indices, const IndexPriceStore& prices)
        : accounts_(accounts), snapshots_(snapshots), fxRates_(fxRates), indices_(indices), prices_(prices) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply baselines(const Request& request);
    Reply chart(const Request& request);

private:
    const AccountStore& accounts_;
    const SnapshotStore& snapshots_;
    const FxRateStore& fxRates_;
    const IndexStore& indices_;
    IndexPriceCache prices_;
};

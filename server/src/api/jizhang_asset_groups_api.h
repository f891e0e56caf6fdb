#pragma once

#include <string>

class AccountStore;
class AssetStore;
class FxRateStore;
class Router;
class TagStore;
struct Reply;
struct Request;

// "/jizhang/assets…" views that group the caller's assets: how an account's worth splits over the
// children of one tag root (the ring chart), the assets of one such group with their shares, and
// the financial assets of all their accounts, one per security. Logged-in users only; account ids
// pass callerAccounts (merged texts too), tag ids must be tags the caller sees.
class JizhangAssetGroupsApi {
public:
    JizhangAssetGroupsApi(const AccountStore& accounts, const AssetStore& assets, const TagStore& tags,
                          const FxRateStore& fxRates)
        : accounts_(accounts), assets_(assets), tags_(tags), fxRates_(fxRates) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply tagGroups(const Request& request);
    Reply groupAssets(const Request& request);
    Reply financialAssets(const Request& request);

private:
    struct Breakdown;
    Breakdown breakdown(const Request& request) const;

    const AccountStore& accounts_;
    const AssetStore& assets_;
    const TagStore& tags_;
    const FxRateStore& fxRates_;
};

#pragma once

#include <string>

class AccountStore;
class AssetStore;
class Clock;
class Router;
struct Reply;
struct Request;

// "/jizhang/assets…": entering an asset into one of the caller's accounts, and the price update
// of their financial assets (the security ids to price, then the prices found). Logged-in users
// only; every account id passes callerAccounts.
class JizhangAssetsApi {
public:
    JizhangAssetsApi(const AccountStore& accounts, AssetStore& assets, const Clock& clock)
        : accounts_(accounts), assets_(assets), clock_(clock) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply add(const Request& request);
    Reply securityIds(const Request& request);
    Reply updatePrices(const Request& request);

private:
    const AccountStore& accounts_;
    AssetStore& assets_;
    const Clock& clock_;
};

#pragma once

#include <cstdint>
#include <string>

class AccountStore;
class AssetStore;
class Clock;
class Router;
class TagStore;
struct Quotas;
struct Reply;
struct Request;

// The child tag id in the path segment `name`, where 0 stands for none of the children; Refusal
// 404 "标签不存在" for anything else that is no positive id.
std::int64_t childTagParam(const Request& request, const std::string& name);

// "/jizhang/assets…": entering an asset with its tags into one of the caller's accounts; listing
// an account's assets with their tags, all or by tag; the bulk edit and delete; and the price
// update of their financial assets (the security ids to price, then the prices found).
// Logged-in users only; every account id passes callerAccounts, and every asset id must be an
// asset of the accounts named. An add, a row of the bulk edit and a delete (query key) may name
// a `funding` that balances the value moved in or out ("cash", "transfer", "none").
class JizhangAssetsApi {
public:
    JizhangAssetsApi(const AccountStore& accounts, AssetStore& assets, const TagStore& tags, const Clock& clock,
                     const Quotas& quotas)
        : accounts_(accounts), assets_(assets), tags_(tags), clock_(clock), quotas_(quotas) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply add(const Request& request);
    Reply byTag(const Request& request);
    Reply withoutTags(const Request& request);
    Reply saveAll(const Request& request);
    Reply remove(const Request& request);
    Reply securityIds(const Request& request);
    Reply updatePrices(const Request& request);

private:
    const AccountStore& accounts_;
    AssetStore& assets_;
    const TagStore& tags_;
    const Clock& clock_;
    const Quotas& quotas_;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AccountStore;
class AssetStore;
class Router;
class TagStore;
struct Quotas;
struct Reply;
struct Request;

// "/jizhang/assets/…" for the tags an asset carries: reading them, tagging several assets at
// once and taking one tag off. An asset carries at most one child of each root. Logged-in users
// only; every account id passes callerAccounts and every asset must be in those accounts.
class JizhangAssetTagsApi {
public:
    JizhangAssetTagsApi(const AccountStore& accounts, const AssetStore& assets, TagStore& tags, const Quotas& quotas)
        : accounts_(accounts), assets_(assets), tags_(tags), quotas_(quotas) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply tagsOfAsset(const Request& request);
    Reply addTags(const Request& request);
    Reply removeTag(const Request& request);

private:
    // Refusal 404 unless every asset is in the caller's accounts named by `accountIdText`.
    void checkAssets(const Request& request, const std::string& accountIdText,
                     const std::vector<std::int64_t>& assetIds) const;

    const AccountStore& accounts_;
    const AssetStore& assets_;
    TagStore& tags_;
    const Quotas& quotas_;
};

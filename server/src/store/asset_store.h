#pragma once

#include "domain/money.h"
#include "domain/quotas.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;
class Session;

constexpr int financialItem = 1;
constexpr int otherItem = 0;

// What an asset holds. A financial asset (itemType 1) carries its security id and market; an
// other asset (itemType 0) has an empty secid and market and a price its owner types, negative
// for a liability.
struct AssetFields {
    std::int64_t accountId = 0;
    std::string name;
    std::string sCode;
    Money num;
    Money price;
    int itemType = 0;
    std::string currency;     // "CNY", "USD" or "HKD"
    std::string secid;        // "" for other assets
    std::string market;       // "CN", "HK", "US"; "" for other assets
    std::string financeData;  // the security's suggestion record as JSON text, "{}" when none
};

struct Asset {
    std::int64_t id = 0;
    AssetFields fields;
};

// A tag an asset carries, as its rows show it.
struct TagRef {
    std::int64_t id = 0;
    std::string name;
};

struct TaggedAsset {
    Asset asset;
    std::vector<TagRef> tags;  // in tag-tree order: by root, then within the root
};

// What an asset is worth, and nothing else: what an account's figures are computed from.
struct AssetWorth {
    std::int64_t accountId = 0;
    Money num;
    Money price;
    std::string currency;
};

// What balances the money an asset change moves in or out of an account (see cash_book.h):
// nothing, the account's cash, or a transfer.
enum class Funding { none, cash, transfer };

// How a change is balanced, with the transfer quota a balancing transfer is counted against.
struct Funded {
    Funding funding = Funding::none;
    std::int64_t transferQuota = noQuota;
};

// The quantity and price typed for one asset in the bulk edit, and what balances the quantity's
// change.
struct AssetEdit {
    std::int64_t id = 0;
    Money num;
    Money price;  // written for other assets only: a financial asset's price is the price update's
    Funding funding = Funding::none;
};

// A new price for every financial asset of a security.
struct SecurityPrice {
    std::string secid;
    Money price;
};

// The assets table, always within one user's assets. Callers have checked that the accounts
// they name are the user's.
class AssetStore {
public:
    explicit AssetStore(Database& database) : database_(database) {}

    // Adds the asset with links to these child tags and its value balanced as `funded` says, in
    // one transaction: its new id, or nothing, with nothing added, when a tag is not a child tag
    // the user may use (it may have been deleted since the caller checked it). Throws
    // quotaReached's Refusal when the account has `quota` assets already, and balance()'s when the
    // cash is short.
    std::optional<std::int64_t> add(std::int64_t userId, const AssetFields& fields, std::int64_t now,
                                    const std::vector<std::int64_t>& tagIds = {}, std::int64_t quota = noQuota,
                                    Funded funded = {});
    // The assets of these accounts, by account in the order given, then oldest first.
    std::vector<Asset> inAccounts(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const;
    // The same, each with the tags it carries.
    std::vector<TaggedAsset> taggedIn(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const;
    // The worth of every asset of the user, in no particular order.
    std::vector<AssetWorth> worthOf(std::int64_t userId) const;
    // Sets the price of the financial assets of each security in these accounts, in one
    // transaction.
    void setPrices(std::int64_t userId, const std::vector<std::int64_t>& accountIds,
                   const std::vector<SecurityPrice>& prices);
    // Writes every edit, each quantity's change balanced as the edit says, in one transaction;
    // false, with nothing written, when any asset is not the user's (one deleted since the caller
    // checked it). Throws balance()'s Refusal, with nothing written, when cash is short.
    bool saveEdits(std::int64_t userId, const std::vector<AssetEdit>& edits, std::int64_t now = 0,
                   std::int64_t transferQuota = noQuota);
    // Deletes the assets with their tag links, each one's value balanced as `funded` says, in one
    // transaction; false, with nothing deleted, when any of them is not the user's.
    bool remove(std::int64_t userId, const std::vector<std::int64_t>& assetIds, std::int64_t now = 0,
                Funded funded = {});

private:
    Database& database_;
};

// Within an open transaction: inserts the asset and returns its id.
std::int64_t insertAsset(Session& session, std::int64_t userId, const AssetFields& fields, std::int64_t now);
// A quantity or price as the assets table holds it; throws StoreError when it is no decimal.
Money storedDecimal(const std::string& text);

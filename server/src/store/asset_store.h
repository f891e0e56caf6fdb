#pragma once

#include "domain/money.h"

#include <cstdint>
#include <string>
#include <vector>

class Database;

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

// What an asset is worth, and nothing else: what an account's figures are computed from.
struct AssetWorth {
    Money num;
    Money price;
    std::string currency;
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

    // The new asset's id.
    std::int64_t add(std::int64_t userId, const AssetFields& fields, std::int64_t now);
    // The assets of these accounts, by account in the order given, then oldest first.
    std::vector<Asset> inAccounts(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const;
    // The worth of every asset of these accounts, in no particular order.
    std::vector<AssetWorth> worthIn(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const;
    // Sets the price of the financial assets of each security in these accounts, in one
    // transaction.
    void setPrices(std::int64_t userId, const std::vector<std::int64_t>& accountIds,
                   const std::vector<SecurityPrice>& prices);

private:
    Database& database_;
};

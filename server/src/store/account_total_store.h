#pragma once

#include "domain/money.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Database;

// An account's net assets as the totals job last computed them.
struct StoredTotal {
    std::string currency;  // the account's own currency then
    Money netAssets;
    std::int64_t computedAt = 0;
};

struct AccountTotal {
    std::int64_t accountId = 0;
    StoredTotal total;
};

// Each account's stored total, kept beside the account: the figures shown on request are computed
// then, so this serves what reads every account at once (the console's figures).
class AccountTotalStore {
public:
    explicit AccountTotalStore(Database& database) : database_(database) {}

    // Replaces each account's stored total unless that one was computed later (by another
    // instance's run), in one transaction; nothing for an account that is gone.
    void putAll(const std::vector<AccountTotal>& totals);
    // Nothing before the job first did the account.
    std::optional<StoredTotal> of(std::int64_t accountId) const;
    // The stored totals of the user's accounts, by account id; an account the job has not done
    // yet has none.
    std::map<std::int64_t, StoredTotal> ofUser(std::int64_t userId) const;

private:
    Database& database_;
};

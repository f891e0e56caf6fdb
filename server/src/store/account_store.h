#pragma once

#include "domain/money.h"
#include "domain/quotas.h"

#include <cstdint>
#include <string>
#include <vector>

class Database;

// What the user enters for a bookkeeping account.
struct AccountFields {
    std::string name;
    Money initAmount;
    std::string initAmountDate;  // "yyyy-MM-dd"
    std::string initCurrency;    // "CNY", "USD" or "HKD"
    std::string mark;
};

// What an opening amount stands for: cash the user holds, or the worth of the holdings the
// account is about to be given (the demo's accounts), which must not be counted twice.
enum class Opening { cash, holdings };

struct Account {
    std::int64_t id = 0;
    AccountFields fields;
};

struct OwnedAccountRow {
    std::int64_t userId = 0;
    Account account;
};

// The accounts table, always within one user's accounts.
class AccountStore {
public:
    explicit AccountStore(Database& database) : database_(database) {}

    // The new account's id. With Opening::cash a non-zero opening amount is its cash, an other
    // asset "现金" in its currency added in the same transaction. Throws quotaReached's Refusal
    // when the user has `quota` accounts already.
    std::int64_t add(std::int64_t userId, const AccountFields& fields, std::int64_t now,
                     std::int64_t quota = noQuota, Opening opening = Opening::cash);
    // False when the user has no such account.
    bool update(std::int64_t userId, std::int64_t accountId, const AccountFields& fields);
    // The user's accounts, oldest first.
    std::vector<Account> list(std::int64_t userId) const;
    // Every user's accounts, oldest first: for jobs that go through them all.
    std::vector<OwnedAccountRow> everyAccount() const;
    // Deletes the accounts with everything that hangs on them (assets, transfers, snapshots) in one
    // transaction; false, with nothing deleted, when any of them is not the user's.
    bool remove(std::int64_t userId, const std::vector<std::int64_t>& accountIds);

private:
    Database& database_;
};

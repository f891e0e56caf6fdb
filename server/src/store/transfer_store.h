#pragma once

#include "domain/money.h"
#include "domain/quotas.h"

#include <cstdint>
#include <string>
#include <vector>

class Database;
class Session;

// Cash moved into (changeType 1) or out of (changeType 2) an account; the amount is positive.
struct TransferFields {
    std::int64_t accountId = 0;
    int changeType = 1;
    Money amount;
    std::string currency;    // "CNY", "USD" or "HKD"
    std::string createTime;  // "yyyy-MM-dd"
    std::string mark;
};

struct Transfer {
    std::int64_t id = 0;
    TransferFields fields;
};

// A transfer as an account's figures see it.
struct TransferFlow {
    std::int64_t accountId = 0;
    int changeType = 1;
    Money amount;
    std::string currency;
    std::int64_t recordedAt = 0;  // when it was written, seconds since 1970
};

// One page of a query: which transfers, dated from `beginDate` to `endDate` (both included,
// "" for no bound), after which transfer in the listing order.
struct TransferQuery {
    std::vector<std::int64_t> accountIds;
    std::int64_t beforeId = 0;  // the last transfer listed; 0: from the first
    std::string beginDate;
    std::string endDate;
    std::size_t limit = 20;
};

// The transfers table, always within one user's transfers. Callers have checked that the
// accounts they name are the user's.
class TransferStore {
public:
    explicit TransferStore(Database& database) : database_(database) {}

    // The new transfer's id. Throws quotaReached's Refusal when its account has `quota`
    // transfers already.
    std::int64_t add(std::int64_t userId, const TransferFields& fields, std::int64_t now,
                     std::int64_t quota = noQuota);
    // Up to `limit` transfers of the query's accounts, newest date first and, within a day, newest
    // id first. A cursor that is not the user's transfer (deleted since) gives an empty page.
    std::vector<Transfer> page(std::int64_t userId, const TransferQuery& query) const;
    // Every transfer of the user, in no particular order.
    std::vector<TransferFlow> flowsOf(std::int64_t userId) const;
    // Deletes the transfers in one transaction; false, with nothing deleted, when any is not the
    // user's.
    bool remove(std::int64_t userId, const std::vector<std::int64_t>& transferIds);

private:
    Database& database_;
};

// Within an open transaction: inserts the transfer and returns its id; throws as TransferStore::add.
std::int64_t insertTransfer(Session& session, std::int64_t userId, const TransferFields& fields, std::int64_t now,
                            std::int64_t quota);

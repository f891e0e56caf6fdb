#pragma once

#include "domain/money.h"

#include <cstdint>
#include <string>
#include <vector>

class Database;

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
    int changeType = 1;
    Money amount;
    std::string currency;
};

// One page of a query: which transfers, dated from `beginDate` to `endDate` (both included,
// "" for no bound), below which id.
struct TransferQuery {
    std::vector<std::int64_t> accountIds;
    std::int64_t beforeId = 0;  // 0: from the newest
    std::string beginDate;
    std::string endDate;
    std::size_t limit = 20;
};

// The transfers table, always within one user's transfers. Callers have checked that the
// accounts they name are the user's.
class TransferStore {
public:
    explicit TransferStore(Database& database) : database_(database) {}

    // The new transfer's id.
    std::int64_t add(std::int64_t userId, const TransferFields& fields, std::int64_t now);
    // Up to `limit` transfers of the query's accounts, newest id first.
    std::vector<Transfer> page(std::int64_t userId, const TransferQuery& query) const;
    // Every transfer of these accounts, in no particular order.
    std::vector<TransferFlow> flowsIn(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const;
    // The transfers of one account recorded (whatever their dates) from `from` until before
    // `before`, seconds since 1970, in no particular order. Consecutive windows that share their
    // bound count a transfer recorded in that very second once, in the later window: the earlier
    // one may have been read before the transfer was written.
    std::vector<TransferFlow> flowsRecorded(std::int64_t userId, std::int64_t accountId, std::int64_t from,
                                            std::int64_t before) const;
    // Deletes the transfers in one transaction; false, with nothing deleted, when any is not the
    // user's.
    bool remove(std::int64_t userId, const std::vector<std::int64_t>& transferIds);

private:
    Database& database_;
};

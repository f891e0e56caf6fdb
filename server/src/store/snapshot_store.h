#pragma once

#include "domain/performance.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

struct OwnedSnapshot {
    std::int64_t userId = 0;
    AccountSnapshot snapshot;
};

// The account_snapshots table, always within one user's snapshots. Callers have checked that the
// accounts they name are the user's.
class SnapshotStore {
public:
    explicit SnapshotStore(Database& database) : database_(database) {}

    // Stores the snapshots in one transaction; a snapshot of an account that has one for its date
    // already, or of an account that is gone, is dropped.
    void put(std::int64_t userId, const std::vector<AccountSnapshot>& snapshots, std::int64_t takenAt);
    // The same for snapshots of several users.
    void putAll(const std::vector<OwnedSnapshot>& snapshots, std::int64_t takenAt);
    // When the account's latest snapshot dated before `date` ("yyyy-MM-dd") was taken; nothing
    // when it has none.
    std::optional<std::int64_t> takenBefore(std::int64_t accountId, const std::string& date) const;
    // The snapshots of these accounts dated from `begin` to `end` (both included, "" for no bound),
    // by account in the order given, then by date.
    std::vector<AccountSnapshot> inRange(std::int64_t userId, const std::vector<std::int64_t>& accountIds,
                                         const std::string& begin, const std::string& end) const;

private:
    Database& database_;
};

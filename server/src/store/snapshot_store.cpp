/*
 * Writes dated account snapshots to account_snapshots and reads them back through prepared SOCI
 * statements. Both write methods end in putAll, which runs one insert per snapshot inside a single
 * transaction, while reads query one account at a time. Each statement struct holds the variables
 * its statement is bound to, so a method takes the struct from the session, assigns the inputs,
 * executes, and reads the outputs from the same struct. Amounts are stored as text and become
 * Money again when a row is read.
 */
#include "store/snapshot_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Text that does not parse throws instead of counting as zero or leaving the row out, so a range
// never comes back with a silently wrong amount.
Money storedAmount(const std::string& text) {
    const auto parsed = Money::parse(text);
    if (!parsed) {
        throw StoreError("account_snapshots holds an amount that is no decimal");
    }
    return *parsed;
}

// Each statement is prepared once per session and bound to the variables beside it.

// A snapshot of an account deleted since it was taken is dropped, rather than failing the
// transaction that stores the others.

// An account's snapshot of a date is never replaced: a second one would count the flows since the
// snapshot before it a second time.
struct InsertSnapshot {
    // The variables are bound by position, in the order of the placeholders, which is why
    // accountId appears twice: once as :a for the column and once as :e for the existence test.
    // When the account is gone the SELECT yields no row, so nothing is inserted and no error is
    // raised.
    explicit InsertSnapshot(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO account_snapshots (user_id, account_id, snap_date, currency,"
                                    " net_assets, inflow, outflow, taken_at) SELECT :u, :a, :d, :c, :n, :i, :o, :t"
                                    " WHERE EXISTS (SELECT 1 FROM accounts WHERE id = :e)"
                                    " ON CONFLICT (account_id, snap_date) DO NOTHING",
                     soci::use(userId), soci::use(accountId), soci::use(date), soci::use(currency),
                     soci::use(netAssets), soci::use(inflow), soci::use(outflow), soci::use(takenAt),
                     soci::use(accountId))) {}

    // Leaves userId and takenAt at whatever the last use of this struct put there, so putAll has
    // to assign both for each row as well.
    void set(const AccountSnapshot& snapshot) {
        accountId = snapshot.accountId;
        date = snapshot.date;
        currency = snapshot.currency;
        netAssets = snapshot.netAssets.exact();
        inflow = snapshot.inflow.exact();
        outflow = snapshot.outflow.exact();
    }

    long long userId = 0;
    long long accountId = 0;
    std::string date;
    std::string currency;
    std::string netAssets;
    std::string inflow;
    std::string outflow;
    long long takenAt = 0;
    // Declared last because the constructor binds the fields above by reference: they must exist
    // before the statement and outlive it. A copied or moved struct would still have its statement
    // bound to the fields of the old one.
    soci::statement statement;
};

// The comparison is strict, so a snapshot of the given day itself does not count: with snapshots
// of the 1st and the 3rd, asking for the 3rd finds the one of the 1st.
struct LatestBefore {
    explicit LatestBefore(soci::session& sql)
        : statement((sql.prepare << "SELECT taken_at FROM account_snapshots WHERE account_id = :a AND snap_date < :d"
                                    " ORDER BY snap_date DESC LIMIT 1",
                     soci::use(accountId), soci::use(date), soci::into(takenAt))) {}
    long long accountId = 0;
    std::string date;
    long long takenAt = 0;
    soci::statement statement;
};

// Dates are "yyyy-MM-dd" texts, which order as the days they name.
struct SnapshotRange {
    explicit SnapshotRange(soci::session& sql)
        : statement((sql.prepare << "SELECT snap_date, currency, net_assets, inflow, outflow FROM account_snapshots"
                                    " WHERE account_id = :a AND user_id = :u AND snap_date >= :b AND snap_date <= :e"
                                    " ORDER BY snap_date",
                     soci::use(accountId), soci::use(userId), soci::use(begin), soci::use(end), soci::into(date),
                     soci::into(currency), soci::into(netAssets), soci::into(inflow), soci::into(outflow))) {}

    // Copies the current row out of the bound variables, which the next fetch overwrites. The
    // account id comes from the query's input, since the SELECT does not return it.
    AccountSnapshot row() const {
        return AccountSnapshot{accountId, date, currency, storedAmount(netAssets), storedAmount(inflow),
                               storedAmount(outflow)};
    }

    long long accountId = 0;
    long long userId = 0;
    std::string begin;
    std::string end;
    std::string date;
    std::string currency;
    std::string netAssets;
    std::string inflow;
    std::string outflow;
    soci::statement statement;
};

} // namespace

void SnapshotStore::put(std::int64_t userId, const std::vector<AccountSnapshot>& snapshots, std::int64_t takenAt) {
    std::vector<OwnedSnapshot> owned;
    for (const AccountSnapshot& snapshot : snapshots) {
        owned.push_back({userId, snapshot});
    }
    putAll(owned, takenAt);
}

void SnapshotStore::putAll(const std::vector<OwnedSnapshot>& snapshots, std::int64_t takenAt) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& insert = session.prepared<InsertSnapshot>();
        for (const OwnedSnapshot& each : snapshots) {
            insert.set(each.snapshot);
            insert.userId = each.userId;
            insert.takenAt = takenAt;
            // The row count is ignored on purpose of the statement: 0 is the normal outcome for a
            // snapshot that is dropped.
            session.change(insert.statement);
        }
        transaction.commit();
    });
}

std::optional<std::int64_t> SnapshotStore::takenBefore(std::int64_t accountId, const std::string& date) const {
    return database_.run([&](Session& session) -> std::optional<std::int64_t> {
        auto& query = session.prepared<LatestBefore>();
        query.accountId = accountId;
        query.date = date;
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        return query.takenAt;
    });
}

std::vector<AccountSnapshot> SnapshotStore::inRange(std::int64_t userId, const std::vector<std::int64_t>& accountIds,
                                                    const std::string& begin, const std::string& end) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<SnapshotRange>();
        std::vector<AccountSnapshot> snapshots;
        // One query per account is what keeps the result in the order of accountIds. An id listed
        // twice gives its snapshots twice, and an empty list gives an empty result.
        for (const std::int64_t accountId : accountIds) {
            query.accountId = accountId;
            query.userId = userId;
            query.begin = begin;
            // An empty begin works as it stands, since every date text sorts after it, but no date
            // is <= an empty end, so that one is replaced by the last day a four-digit year can
            // name.
            query.end = end.empty() ? "9999-12-31" : end;
            session.fetchEach(query.statement, [&] {
                snapshots.push_back(query.row());
            });
        }
        return snapshots;
    });
}

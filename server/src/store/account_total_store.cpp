/*
 * Stores the last computed net assets of an account in three columns of its own accounts row and
 * reads them back for one account or for a user's. The time in total_at does double duty: the
 * reads skip rows where it is not above zero, meaning no total yet, and a write goes through only
 * if its time is not older than the stored one. Amounts are kept as decimal text, which
 * storedTotal parses for both reads.
 */
#include "store/account_total_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// A total computed earlier than the stored one (by a slower run of another instance) is dropped.
struct PutTotal {
    // computedAt is bound twice, as the new value and as the limit to compare with, since
    // placeholders are matched by position. With total_at at 200, a total computed at 150 matches
    // no row, while one computed at 200 or 250 replaces it.
    explicit PutTotal(soci::session& sql)
        : statement((sql.prepare << "UPDATE accounts SET total_currency = :c, total_net_assets = :n, total_at = :t"
                                    " WHERE id = :a AND total_at <= :u",
                     soci::use(currency), soci::use(netAssets), soci::use(computedAt), soci::use(accountId),
                     soci::use(computedAt))) {}
    std::string currency;
    std::string netAssets;
    long long computedAt = 0;
    long long accountId = 0;
    soci::statement statement;
};

struct TotalOf {
    explicit TotalOf(soci::session& sql)
        : statement((sql.prepare << "SELECT total_currency, total_net_assets, total_at FROM accounts"
                                    " WHERE id = :a AND total_at > 0",
                     soci::use(accountId), soci::into(currency), soci::into(netAssets), soci::into(computedAt))) {}
    long long accountId = 0;
    std::string currency;
    std::string netAssets;
    long long computedAt = 0;
    soci::statement statement;
};

struct TotalsOfUser {
    explicit TotalsOfUser(soci::session& sql)
        : statement((sql.prepare << "SELECT id, total_currency, total_net_assets, total_at FROM accounts"
                                    " WHERE user_id = :u AND total_at > 0",
                     soci::use(userId), soci::into(accountId), soci::into(currency), soci::into(netAssets),
                     soci::into(computedAt))) {}
    long long userId = 0;
    long long accountId = 0;
    std::string currency;
    std::string netAssets;
    long long computedAt = 0;
    soci::statement statement;
};

// Text that does not parse throws, so a damaged total is not mistaken for zero; in ofUser one such
// row fails the whole read.
StoredTotal storedTotal(const std::string& currency, const std::string& netAssets, long long computedAt) {
    const auto parsed = Money::parse(netAssets);
    if (!parsed) {
        throw StoreError("accounts holds a total that is no decimal");
    }
    return StoredTotal{currency, *parsed, computedAt};
}

} // namespace

void AccountTotalStore::putAll(const std::vector<AccountTotal>& totals) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& put = session.prepared<PutTotal>();
        for (const AccountTotal& each : totals) {
            put.currency = each.total.currency;
            put.netAssets = each.total.netAssets.exact();
            put.computedAt = each.total.computedAt;
            put.accountId = each.accountId;
            // The row count is ignored on purpose: zero is a normal result for an account that is
            // gone or already has a later total, and must not stop the rest of the batch.
            session.change(put.statement);
        }
        transaction.commit();
    });
}

std::optional<StoredTotal> AccountTotalStore::of(std::int64_t accountId) const {
    return database_.run([&](Session& session) -> std::optional<StoredTotal> {
        auto& query = session.prepared<TotalOf>();
        query.accountId = accountId;
        // No row means either that the account does not exist or that it has no total yet; the
        // caller can't tell which.
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        return storedTotal(query.currency, query.netAssets, query.computedAt);
    });
}

std::map<std::int64_t, StoredTotal> AccountTotalStore::ofUser(std::int64_t userId) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<TotalsOfUser>();
        query.userId = userId;
        std::map<std::int64_t, StoredTotal> totals;
        session.fetchEach(query.statement, [&] {
            // Built inside the callback because the next row overwrites the same variables.
            totals.emplace(query.accountId, storedTotal(query.currency, query.netAssets, query.computedAt));
        });
        return totals;
    });
}

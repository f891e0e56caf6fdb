/*
 * Admits or refuses attempts against sliding time windows, and keeps daily counters. An attempt is
 * first checked by a plain read; only if every window has room does it open a transaction, lock
 * its scope and key, drop rows no window needs, check again and insert its own row. Refused
 * attempts leave no row, so they do not use up room. The daily counter is separate and needs just
 * one statement.
 */
#include "store/rate_limit_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

#include <algorithm>

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct ForgetOldEvents {
    explicit ForgetOldEvents(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM rate_events WHERE scope = :s AND client_key = :k AND happened_at <= :b",
                     soci::use(scope), soci::use(key), soci::use(before))) {}
    std::string scope;
    std::string key;
    long long before = 0;
    soci::statement statement;
};

// The bound is exclusive, matching the inclusive one in ForgetOldEvents: at 1000 a window of 60
// seconds counts rows from 941 on, and a row at 940 is out.
struct CountEvents {
    explicit CountEvents(soci::session& sql)
        : statement((sql.prepare << "SELECT COUNT(*) FROM rate_events WHERE scope = :s AND client_key = :k "
                                    "AND happened_at > :a",
                     soci::use(scope), soci::use(key), soci::use(after), soci::into(count))) {}
    std::string scope;
    std::string key;
    long long after = 0;
    long long count = 0;
    soci::statement statement;
};

struct InsertEvent {
    explicit InsertEvent(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO rate_events (scope, client_key, happened_at) VALUES (:s, :k, :a)",
                     soci::use(scope), soci::use(key), soci::use(at))) {}
    std::string scope;
    std::string key;
    long long at = 0;
    soci::statement statement;
};

// The first hit of a day inserts 1 and later ones add to the row in place. Insert, increment and
// read are one statement, so parallel callers each get their own number.
struct BumpDaily {
    explicit BumpDaily(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO daily_counts (scope, day, hits) VALUES (:s, :d, 1) "
                                    "ON CONFLICT (scope, day) DO UPDATE SET hits = daily_counts.hits + 1 RETURNING hits",
                     soci::use(scope), soci::use(day), soci::into(hits))) {}
    std::string scope;
    std::string day;
    long long hits = 0;
    soci::statement statement;
};

} // namespace

bool RateLimitStore::admit(const std::string& scope, const std::string& key, std::int64_t now,
                           const std::vector<RateWindow>& windows) {
    return database_.run([&](Session& session) {
        // A window of N seconds holds the attempts of (now - N, now].
        const auto anyWindowFull = [&] {
            auto& count = session.prepared<CountEvents>();
            count.scope = scope;
            count.key = key;
            // The one prepared statement is run again for each window with only its lower bound
            // changed. With no windows given nothing is full, and the attempt is admitted.
            for (const RateWindow& window : windows) {
                count.after = now - window.seconds;
                session.fetchOne(count.statement);
                if (count.count >= window.max) {
                    return true;
                }
            }
            return false;
        };
        // A count only falls as time passes, so a window found full is full now: most attempts of
        // a flood are refused here, by a read, without waiting for the write lock.
        if (anyWindowFull()) {
            return false;
        }
        Transaction transaction(session);
        // The newline keeps pairs apart that would otherwise join to the same text, such as "a"
        // with "bc" and "ab" with "c".
        session.lockForTransaction(LockKind::rateLimit, scope + '\n' + key);
        std::int64_t longest = 0;
        for (const RateWindow& window : windows) {
            longest = std::max(longest, window.seconds);
        }
        auto& forget = session.prepared<ForgetOldEvents>();
        forget.scope = scope;
        forget.key = key;
        // The longest window decides: with windows of 60 and 3600 seconds, rows stay until they
        // are 3600 seconds old, because the longer window still counts them.
        forget.before = now - longest;
        session.change(forget.statement);
        // Checked again under the lock, since another attempt may have taken the last place after
        // the first check.
        if (anyWindowFull()) {
            return false;
        }
        auto& insert = session.prepared<InsertEvent>();
        insert.scope = scope;
        insert.key = key;
        insert.at = now;
        session.change(insert.statement);
        transaction.commit();
        return true;
    });
}

std::int64_t RateLimitStore::bumpDaily(const std::string& scope, const std::string& day) {
    return database_.run([&](Session& session) {
        auto& bump = session.prepared<BumpDaily>();
        bump.scope = scope;
        bump.day = day;
        session.fetchWritten(bump.statement);
        return static_cast<std::int64_t>(bump.hits);
    });
}

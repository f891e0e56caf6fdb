#include "store/limit_records.h"

#include "store/database.h"

#include "store/soci_includes.h"

// A daily job's statements are prepared on each use rather than kept.

std::int64_t LimitRecords::prune(std::int64_t before, const std::string& dayBefore) {
    return database_.run([&](Session& session) {
        soci::session& sql = session.sql();
        Transaction transaction(session);
        const long long time = before;
        soci::statement events =
            (sql.prepare << "DELETE FROM rate_events WHERE happened_at < :t", soci::use(time));
        soci::statement failures =
            (sql.prepare << "DELETE FROM password_failures WHERE failed_at < :t", soci::use(time));
        // A code is kept while it may still be used, whenever it was sent.
        soci::statement codes = (sql.prepare << "DELETE FROM sms_codes WHERE sent_at < :t AND expires_at < :e",
                                 soci::use(time), soci::use(time));
        soci::statement counters = (sql.prepare << "DELETE FROM daily_counts WHERE day < :d", soci::use(dayBefore));
        const long long removed =
            session.change(events) + session.change(failures) + session.change(codes) + session.change(counters);
        transaction.commit();
        return static_cast<std::int64_t>(removed);
    });
}

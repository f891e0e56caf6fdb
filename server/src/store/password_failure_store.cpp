/*
 * Counts failed logins per telephone number by recording a failure up front and taking it back
 * later. A claim deletes the number's rows from before the window, counts the rest and inserts a
 * new one, under a lock for that number and within one transaction. The id it returns is what a
 * release needs to delete the row again; a claim not released stays counted as a failure.
 */
#include "store/password_failure_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct ForgetOldFailures {
    // The statement holds references to the members beside it, so they are declared before it and
    // a caller sets them before each execution.
    explicit ForgetOldFailures(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM password_failures WHERE telephone = :t AND failed_at < :s",
                     soci::use(telephone), soci::use(since))) {}
    std::string telephone;
    long long since = 0;
    soci::statement statement;
};

// There is no time condition here: the count is right only after ForgetOldFailures has run for the
// same number.
struct CountFailures {
    explicit CountFailures(soci::session& sql)
        : statement((sql.prepare << "SELECT COUNT(*) FROM password_failures WHERE telephone = :t",
                     soci::use(telephone), soci::into(count))) {}
    std::string telephone;
    long long count = 0;
    soci::statement statement;
};

struct InsertFailure {
    explicit InsertFailure(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO password_failures (telephone, failed_at) VALUES (:t, :a) RETURNING id",
                     soci::use(telephone), soci::use(at), soci::into(id))) {}
    std::string telephone;
    long long at = 0;
    long long id = 0;
    soci::statement statement;
};

struct DeleteFailure {
    explicit DeleteFailure(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM password_failures WHERE id = :id", soci::use(id))) {}
    long long id = 0;
    soci::statement statement;
};

} // namespace

std::optional<std::int64_t> PasswordFailureStore::claim(const std::string& telephone, std::int64_t now,
                                                        std::int64_t since, int max) {
    return database_.run([&](Session& session) -> std::optional<std::int64_t> {
        Transaction transaction(session);
        // Taken before the count: otherwise two parallel claims could both see max - 1 rows and
        // both insert.
        session.lockForTransaction(LockKind::passwordFailures, telephone);
        // Failures older than the window are of no further use.
        auto& forget = session.prepared<ForgetOldFailures>();
        forget.telephone = telephone;
        forget.since = since;
        session.change(forget.statement);
        auto& count = session.prepared<CountFailures>();
        count.telephone = telephone;
        session.fetchOne(count.statement);
        // With a max of 5, four rows leave room for a fifth and five refuse. A refusal inserts
        // nothing, so attempts during a lock-out do not prolong it.
        if (count.count >= max) {
            return std::nullopt;
        }
        auto& insert = session.prepared<InsertFailure>();
        insert.telephone = telephone;
        insert.at = now;
        session.fetchWritten(insert.statement);
        transaction.commit();
        return insert.id;
    });
}

void PasswordFailureStore::release(std::int64_t id) {
    database_.run([&](Session& session) {
        auto& remove = session.prepared<DeleteFailure>();
        remove.id = id;
        session.change(remove.statement);
    });
}

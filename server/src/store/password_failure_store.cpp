#include "store/password_failure_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct ForgetOldFailures {
    explicit ForgetOldFailures(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM password_failures WHERE telephone = :t AND failed_at < :s",
                     soci::use(telephone), soci::use(since))) {}
    std::string telephone;
    long long since = 0;
    soci::statement statement;
};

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

// The failures of the number at or after `since`, after forgetting older ones.
long long recentFailures(Session& session, const std::string& telephone, std::int64_t since) {
    auto& forget = session.prepared<ForgetOldFailures>();
    forget.telephone = telephone;
    forget.since = since;
    session.change(forget.statement);
    auto& count = session.prepared<CountFailures>();
    count.telephone = telephone;
    session.fetchOne(count.statement);
    return count.count;
}

long long insertFailure(Session& session, const std::string& telephone, std::int64_t at) {
    auto& insert = session.prepared<InsertFailure>();
    insert.telephone = telephone;
    insert.at = at;
    session.fetchOne(insert.statement);
    return insert.id;
}

} // namespace

std::optional<std::int64_t> PasswordFailureStore::claim(const std::string& telephone, std::int64_t now,
                                                        std::int64_t since, int max) {
    return database_.run([&](Session& session) -> std::optional<std::int64_t> {
        Transaction transaction(session);
        session.lockForTransaction(LockKind::passwordFailures, telephone);
        if (recentFailures(session, telephone, since) >= max) {
            return std::nullopt;
        }
        const long long id = insertFailure(session, telephone, now);
        transaction.commit();
        return id;
    });
}

void PasswordFailureStore::release(std::int64_t id) {
    database_.run([&](Session& session) {
        auto& remove = session.prepared<DeleteFailure>();
        remove.id = id;
        session.change(remove.statement);
    });
}

std::int64_t PasswordFailureStore::countSince(const std::string& telephone, std::int64_t since) {
    return database_.run([&](Session& session) { return recentFailures(session, telephone, since); });
}

void PasswordFailureStore::add(const std::string& telephone, std::int64_t at) {
    database_.run([&](Session& session) { insertFailure(session, telephone, at); });
}

#include "store/password_failure_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

std::int64_t PasswordFailureStore::countSince(const std::string& telephone, std::int64_t since) {
    soci::session sql(database_.pool());
    const long long from = since;
    sql << "DELETE FROM password_failures WHERE telephone = :t AND failed_at < :s", soci::use(telephone),
        soci::use(from);
    long long count = 0;
    sql << "SELECT COUNT(*) FROM password_failures WHERE telephone = :t", soci::use(telephone), soci::into(count);
    return count;
}

void PasswordFailureStore::add(const std::string& telephone, std::int64_t at) {
    soci::session sql(database_.pool());
    const long long when = at;
    sql << "INSERT INTO password_failures (telephone, failed_at) VALUES (:t, :a)", soci::use(telephone),
        soci::use(when);
}

/*
 * Chooses SQLite or libpq by the URL's prefix and opens a fresh connection for each call, which
 * its owning pointer closes on return or throw.
 */
#include "outside_sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string_view>

void executeOutside(const std::string& databaseUrl, const std::string& sql) {
    constexpr std::string_view sqlitePrefix = "sqlite:";
    if (databaseUrl.starts_with(sqlitePrefix)) {
        sqlite3* db = nullptr;
        const int opened = sqlite3_open(databaseUrl.substr(sqlitePrefix.size()).c_str(), &db);
        // Owned before the check, since a failed open usually still leaves a handle to close.
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(db, &sqlite3_close);
        // Waits up to ten seconds for another connection's lock instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        if (opened != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        }
        return;
    }
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(databaseUrl.c_str()), &PQfinish);
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()), &PQclear);
    // A failed connect also ends here: PQexec gives no good result, and a null one reads as a
    // fatal error.
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(connection.get()));
    }
}

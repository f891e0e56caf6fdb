#include "store/database.h"

#include "store/soci_includes.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <iostream>

namespace {

constexpr std::string_view sqlitePrefix = "sqlite:";

Dialect dialectOf(const std::string& url) {
    return url.starts_with(sqlitePrefix) ? Dialect::sqlite : Dialect::postgresql;
}

// SOCI reads "db=VALUE"; quoting keeps paths with spaces whole.
std::string sqliteConnectString(const std::string& url) {
    return "db=\"" + url.substr(sqlitePrefix.size()) + "\" timeout=10";
}

} // namespace

Database::Database(const std::string& url, std::size_t poolSize)
    : dialect_(dialectOf(url)), pool_(std::make_unique<soci::connection_pool>(poolSize)) {
    for (std::size_t i = 0; i < poolSize; ++i) {
        open(pool_->at(i), url);
    }
}

void Database::open(soci::session& session, const std::string& url) const {
    if (dialect_ == Dialect::postgresql) {
        session.open(*soci::factory_postgresql(), url);
        return;
    }
    session.open(*soci::factory_sqlite3(), sqliteConnectString(url));
    session << "PRAGMA journal_mode=WAL";
    session << "PRAGMA synchronous=NORMAL";
    session << "PRAGMA foreign_keys=ON";
    session << "PRAGMA busy_timeout=10000";
}

Transaction::Transaction(soci::session& session, Dialect dialect) : session_(session) {
    session_ << (dialect == Dialect::sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (!open_) {
        return;
    }
    try {
        session_ << "ROLLBACK";
    } catch (const std::exception& error) {
        // Nothing more can be done from a destructor; the session reports the fault on next use.
        std::cerr << "rollback failed: " << error.what() << '\n';
    }
}

void Transaction::commit() {
    session_ << "COMMIT";
    open_ = false;
}

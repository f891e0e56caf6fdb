#include "store/database.h"

#include "store/soci_includes.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

namespace {

constexpr std::string_view sqlitePrefix = "sqlite:";

Dialect dialectOf(const std::string& url) {
    return url.starts_with(sqlitePrefix) ? Dialect::sqlite : Dialect::postgresql;
}

// SOCI reads "db=VALUE"; quoting keeps paths with spaces whole.
std::string sqliteConnectString(const std::string& url) {
    return "db=\"" + url.substr(sqlitePrefix.size()) + "\" timeout=10";
}

std::string conninfoValue(const std::string& value) {
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '/' || c == ':';
    });
    if (plain) {
        return value;
    }
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

// SOCI reads its connect string as "key=value" pairs and mangles a URL, so the URL is turned
// into libpq's keyword form first, by libpq itself.
std::string postgresqlConnectString(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (options == nullptr) {
        const std::string reason = error != nullptr ? error : "cannot be read";
        PQfreemem(error);
        throw std::runtime_error("database URL: " + reason);
    }
    std::string result;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val != nullptr && option->val[0] != '\0') {
            result += std::string(option->keyword) + "=" + conninfoValue(option->val) + " ";
        }
    }
    PQconninfoFree(options);
    return result;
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
        session.open(*soci::factory_postgresql(), postgresqlConnectString(url));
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

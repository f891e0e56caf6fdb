#include "store/database.h"

#include "store/soci_includes.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <mutex>
#include <sstream>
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

// Each session is used by one thread at a time, so SQLite's own per-connection mutexes (its
// default, serialized mode) only cost time. Set once before the first connection; should SQLite
// have been initialised already, it stays serialized, which is slower but just as correct.
void useSqliteMultiThreadMode() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite_api::sqlite3_config(SQLITE_CONFIG_MULTITHREAD); });
}

// A statement without bound values, prepared once per session.
template <const char* text>
struct FixedStatement {
    explicit FixedStatement(soci::session& sql) : statement(sql.prepare << text) {}
    soci::statement statement;
};

constexpr char sqlBeginImmediate[] = "BEGIN IMMEDIATE";
constexpr char sqlBegin[] = "BEGIN";
constexpr char sqlCommit[] = "COMMIT";
constexpr char sqlRollback[] = "ROLLBACK";

struct AdvisoryLockStatement {
    explicit AdvisoryLockStatement(soci::session& sql)
        : statement((sql.prepare << "SELECT pg_advisory_xact_lock(:kind, hashtext(:key))", soci::use(kind),
                     soci::use(key))) {}
    int kind = 0;
    std::string key;
    soci::statement statement;
};

// Set while this thread holds a lease, to refuse a nested one.
thread_local bool holdingLease = false;

} // namespace

std::string storeMessage(const soci::soci_error& error) {
    // PostgreSQL adds lines that can quote values (the refused row of a constraint, a parameter
    // that did not convert) or the statement; only its main lines are kept.
    const auto annotation = [](const std::string& line) {
        static constexpr std::string_view prefixes[] = {"DETAIL:", "CONTEXT:", "HINT:", "QUERY:", "LINE "};
        return std::any_of(std::begin(prefixes), std::end(prefixes),
                           [&](std::string_view prefix) { return line.starts_with(prefix); }) ||
               line.find_first_not_of(" ^") == std::string::npos;
    };
    std::istringstream lines(error.get_error_message());
    std::string message;
    for (std::string line; std::getline(lines, line);) {
        if (!annotation(line)) {
            message += (message.empty() ? "" : " ") + line;
        }
    }
    return message;
}

Session::Session(std::string connectString, Dialect dialect)
    : connectString_(std::move(connectString)), dialect_(dialect) {
    open();
}

Session::~Session() = default;

void Session::open() {
    if (dialect_ == Dialect::postgresql) {
        sql_.open(*soci::factory_postgresql(), connectString_);
    } else {
        sql_.open(*soci::factory_sqlite3(), connectString_);
        sql_ << "PRAGMA journal_mode=WAL";
        // FULL syncs the write-ahead log at each commit, so that a write the server has answered
        // survives a power cut too; NORMAL would keep it through a crash of the server only.
        sql_ << "PRAGMA synchronous=FULL";
        sql_ << "PRAGMA foreign_keys=ON";
        sql_ << "PRAGMA busy_timeout=10000";
    }
    connected_ = true;
}

void Session::reconnect() {
    statements_.clear();
    if (connected_) {
        connected_ = false;
        sql_.close();
    }
    open();
}

bool Session::alive() {
    if (!connected_) {
        return false;
    }
    try {
        sql_ << "SELECT 1";
        return true;
    } catch (const soci::soci_error&) {
        return false;
    }
}

bool Session::fetchOne(soci::statement& statement) {
    const bool found = statement.execute(true);
    finish(statement);
    return found;
}

bool Session::fetchWritten(soci::statement& statement) {
    noteOutsideWrite();
    return fetchOne(statement);
}

long long Session::change(soci::statement& statement) {
    noteOutsideWrite();
    statement.execute(true);
    return statement.get_affected_rows();
}

void Session::finish(soci::statement& statement) {
    if (dialect_ == Dialect::sqlite) {
        sqlite_api::sqlite3_reset(static_cast<soci::sqlite3_statement_backend*>(statement.get_backend())->stmt_);
    }
}

void Session::lockForTransaction(LockKind kind, const std::string& key) {
    if (dialect_ != Dialect::postgresql) {
        return;
    }
    auto& lock = prepared<AdvisoryLockStatement>();
    lock.kind = static_cast<int>(kind);
    lock.key = key;
    lock.statement.execute(true);
}

Database::Database(const std::string& url, std::size_t poolSize) : dialect_(dialectOf(url)) {
    if (dialect_ == Dialect::sqlite) {
        useSqliteMultiThreadMode();
    }
    const std::string connectString =
        dialect_ == Dialect::sqlite ? sqliteConnectString(url) : postgresqlConnectString(url);
    try {
        for (std::size_t i = 0; i < poolSize; ++i) {
            sessions_.push_back(std::make_unique<Session>(connectString, dialect_));
            idle_.push_back(sessions_.back().get());
        }
    } catch (const soci::soci_error& error) {
        throw StoreError("cannot open the database: " + storeMessage(error));
    }
}

Database::~Database() = default;

Database::Lease::Lease(Database& database) : database_(database) {
    if (holdingLease) {
        throw std::logic_error("a store operation borrowed a second database session");
    }
    session_ = &database_.acquire();
    try {
        database_.check(*session_);
    } catch (...) {
        database_.release(*session_);
        throw;
    }
    holdingLease = true;
}

Database::Lease::~Lease() {
    holdingLease = false;
    database_.release(*session_);
}

Session& Database::acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    Session* session = idle_.back();
    idle_.pop_back();
    return *session;
}

void Database::release(Session& session) {
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(&session);
    }
    returned_.notify_one();
}

void Database::check(Session& session) {
    const std::uint64_t generation = faultGeneration_.load();
    if (session.connected() && session.checkedGeneration_ == generation) {
        return;
    }
    try {
        if (!session.alive()) {
            session.reconnect();
        }
    } catch (const soci::soci_error& error) {
        throw StoreError("database unavailable: " + storeMessage(error));
    }
    session.checkedGeneration_ = generation;
}

void Database::recover(Session& session, const soci::soci_error& error, bool retried) {
    if (retried || session.alive()) {
        throw StoreError(storeMessage(error));
    }
    const std::uint64_t generation = ++faultGeneration_;
    std::cerr << "database connection lost, reconnecting: " << storeMessage(error) << std::endl;
    try {
        session.reconnect();
    } catch (const soci::soci_error& reconnectError) {
        throw StoreError("database unavailable: " + storeMessage(reconnectError));
    }
    session.checkedGeneration_ = generation;
    if (session.mayHaveCommitted_) {
        // Connected again for the next operation; this one's outcome is unknown.
        throw StoreError(storeMessage(error));
    }
}

Transaction::Transaction(Session& session) : session_(session) {
    if (session_.dialect() == Dialect::sqlite) {
        session_.prepared<FixedStatement<sqlBeginImmediate>>().statement.execute(true);
    } else {
        session_.prepared<FixedStatement<sqlBegin>>().statement.execute(true);
    }
    session_.inTransaction_ = true;
}

Transaction::~Transaction() {
    session_.inTransaction_ = false;
    if (!open_) {
        return;
    }
    try {
        session_.prepared<FixedStatement<sqlRollback>>().statement.execute(true);
    } catch (const soci::soci_error& error) {
        // Nothing more can be done from a destructor; the session reports the fault on next use.
        std::cerr << "rollback failed: " << storeMessage(error) << '\n';
    }
}

void Transaction::commit() {
    session_.mayHaveCommitted_ = true;
    session_.prepared<FixedStatement<sqlCommit>>().statement.execute(true);
    session_.inTransaction_ = false;
    open_ = false;
}

#pragma once

#include "store/soci_includes.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

enum class Dialect { sqlite, postgresql };

// What a per-key transaction lock guards; one key space each.
enum class LockKind { smsSends = 1, passwordFailures = 2, rateLimit = 3, quotas = 4, accountCash = 5 };

// A failed store operation. Its text is the database's own message only: SOCI's what() lists the
// bound values (numbers, hashes, codes), which must never reach a log.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One pooled connection, used by one thread at a time. It keeps the statements prepared on it,
// so that a statement is parsed once per connection rather than once per request.
class Session {
public:
    Session(std::string connectString, Dialect dialect);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A statement run on it outside a transaction may write, and is then committed as it runs.
    soci::session& sql() {
        noteOutsideWrite();
        return sql_;
    }
    Dialect dialect() const { return dialect_; }

    // The statement object of type Query prepared on this connection, made on first use.
    // Query is constructible from soci::session& and owns the variables its statement binds.
    template <typename Query>
    Query& prepared() {
        std::unique_ptr<CachedStatement>& slot = statements_[std::type_index(typeid(Query))];
        if (!slot) {
            slot = std::make_unique<Cached<Query>>(sql_);
        }
        return static_cast<Cached<Query>&>(*slot).query;
    }

    // Runs a prepared query that yields at most one row into its bound variables; false when it
    // yields none.
    bool fetchOne(soci::statement& statement);
    // The same for a write that yields a row (INSERT or UPDATE … RETURNING). Outside a transaction
    // it commits as it runs, so, like change(), a connection lost after it is sent leaves it
    // possibly done and the operation is not run again.
    bool fetchWritten(soci::statement& statement);
    // Runs a prepared statement that yields no rows and returns how many rows it changed.
    long long change(soci::statement& statement);
    // Runs a prepared query, calls `row` once each row is fetched into its bound variables, and
    // finishes the query, also when `row` or a fetch throws.
    template <typename Row>
    void fetchEach(soci::statement& statement, Row&& row) {
        statement.execute();
        try {
            while (statement.fetch()) {
                row();
            }
        } catch (...) {
            finish(statement);
            throw;
        }
        finish(statement);
    }
    // Ends a prepared query on SQLite, where a statement left mid-result would keep its read
    // snapshot, and so stale data, on the connection.
    void finish(soci::statement& statement);

    // Within a transaction: waits until no other transaction holds the same (kind, key) lock and
    // holds it to the end of this one, so that a count checked under it stays true until the
    // insert it allows. PostgreSQL only needs it (READ COMMITTED would let two transactions pass
    // the same count): a SQLite transaction holds the write lock of the whole file from its start.
    void lockForTransaction(LockKind kind, const std::string& key);

private:
    friend class Database;
    friend class Transaction;

    // True when the connection answers a trivial query.
    bool alive();
    // Opens the connection again, dropping the statements prepared on the old one. Throws
    // soci::soci_error when the database cannot be reached.
    void reconnect();
    bool connected() const { return connected_; }
    void noteOutsideWrite() {
        if (!inTransaction_) {
            mayHaveCommitted_ = true;
        }
    }

    struct CachedStatement {
        virtual ~CachedStatement() = default;
    };
    template <typename Query>
    struct Cached final : CachedStatement {
        explicit Cached(soci::session& sql) : query(sql) {}
        Query query;
    };

    void open();

    std::string connectString_;
    Dialect dialect_;
    bool connected_ = false;
    // The fault generation of the pool this session was last checked in (see Database).
    std::uint64_t checkedGeneration_ = 0;
    // Whether a Transaction is open on it, and whether the current operation has sent something
    // that may have been committed: a COMMIT, or a statement outside a transaction. A connection
    // lost after that leaves the outcome unknown, so the operation must not run again.
    bool inTransaction_ = false;
    bool mayHaveCommitted_ = false;
    soci::session sql_;
    // After sql_, so that the statements go before their connection.
    std::unordered_map<std::type_index, std::unique_ptr<CachedStatement>> statements_;
};

// The pool of sessions every store borrows from. A store operation takes one session for its
// whole length with run(); it must not call run() again while inside it, since with as many
// sessions as worker threads a nested borrow could wait for ever (such a call throws
// std::logic_error instead). SQLite sessions run in WAL mode
// with foreign keys on and a busy time-out, so several server threads share one file.
class Database {
public:
    // `url` is "sqlite:PATH" or "postgresql://…" (handed to libpq as it is). Throws StoreError
    // when the database cannot be opened.
    Database(const std::string& url, std::size_t poolSize);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return dialect_; }

    // Calls operation(Session&) on a borrowed session and returns its result. When the connection
    // turns out to be lost (a PostgreSQL restart, a dropped socket) before anything of it can have
    // been committed, reconnects and calls it once more: a write whose commit was under way when
    // the connection went may have landed, and running it again could store it twice. Any other
    // database failure, or a second one, throws StoreError.
    template <typename Operation>
    std::invoke_result_t<Operation&, Session&> run(Operation&& operation) {
        const Lease lease(*this);
        for (bool retried = false;; retried = true) {
            lease.session().mayHaveCommitted_ = false;
            try {
                return operation(lease.session());
            } catch (const soci::soci_error& error) {
                recover(lease.session(), error, retried);
            }
        }
    }

private:
    class Lease {
    public:
        explicit Lease(Database& database);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Session& session() const { return *session_; }

    private:
        Database& database_;
        Session* session_;
    };

    Session& acquire();
    void release(Session& session);
    // Makes a borrowed session usable: reconnects it when it is closed, or when a lost connection
    // was seen on another session since it was last checked and it does not answer.
    void check(Session& session);
    // After a lost connection, connects the session again and marks every other session for a
    // check. Throws StoreError unless `error` came from a lost connection and the operation may
    // be retried.
    void recover(Session& session, const soci::soci_error& error, bool retried);

    Dialect dialect_;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<Session*> idle_;
    // Raised on every lost connection seen; a session checked in an older generation is checked
    // again when next borrowed, since one database restart breaks every connection at once.
    std::atomic<std::uint64_t> faultGeneration_{0};
};

// One transaction on a borrowed session: rolled back unless commit() was called. On SQLite it
// takes the write lock at the start (BEGIN IMMEDIATE) so two writers wait for each other under
// the busy time-out instead of one failing when it upgrades a read.
class Transaction {
public:
    explicit Transaction(Session& session);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Session& session_;
    bool open_ = true;
};

// The database's own message of a SOCI error, without the statement and its bound values.
std::string storeMessage(const soci::soci_error& error);

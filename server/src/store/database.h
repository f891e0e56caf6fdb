#pragma once

#include "store/soci_includes.h"

#include <cstddef>
#include <memory>
#include <string>

enum class Dialect { sqlite, postgresql };

// The pool of database sessions every repository borrows from. SQLite sessions run in WAL mode
// with foreign keys on and a busy time-out, so several server threads share one file.
class Database {
public:
    // `url` is "sqlite:PATH" or "postgresql://…" (handed to libpq as it is). Throws soci::soci_error
    // when the database cannot be opened.
    Database(const std::string& url, std::size_t poolSize);

    Dialect dialect() const { return dialect_; }
    soci::connection_pool& pool() { return *pool_; }

private:
    void open(soci::session& session, const std::string& url) const;

    Dialect dialect_;
    std::unique_ptr<soci::connection_pool> pool_;
};

// One transaction on a borrowed session: rolled back unless commit() was called. On SQLite it
// takes the write lock at the start (BEGIN IMMEDIATE) so two writers wait for each other under
// the busy time-out instead of one failing when it upgrades a read.
class Transaction {
public:
    Transaction(soci::session& session, Dialect dialect);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    soci::session& session_;
    bool open_ = true;
};

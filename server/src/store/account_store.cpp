/*
 * Reads and writes account rows, each operation running in a callback that database_.run hands a
 * session. The callback takes a statement object prepared for that session, assigns its public
 * variables and executes it; reads copy the variables out row by row. The variables stay bound
 * between calls, so the inputs a statement uses must be assigned before it runs again. Adding and
 * removing can touch several tables, so they work inside a Transaction, and leaving the callback
 * before commit() keeps none of their changes.
 */
#include "store/account_store.h"

#include "store/cash_book.h"
#include "store/database.h"
#include "store/quota_check.h"

#include "store/soci_includes.h"

#include <stdexcept>

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

// The columns an account's fields are written to and read from, in one order.
struct FieldColumns {
    // The amount is bound as the decimal text from exact(), which row() parses back. The id is not
    // set here: an update's caller assigns it, and an insert receives it from the database.
    void set(const AccountFields& fields) {
        name = fields.name;
        initAmount = fields.initAmount.exact();
        initAmountDate = fields.initAmountDate;
        initCurrency = fields.initCurrency;
        mark = fields.mark;
    }

    // Copies out what the last fetch left in the variables, so call it before the next fetch
    // overwrites them. An unreadable amount throws instead of passing as zero.
    Account row() const {
        const auto amount = Money::parse(initAmount);
        if (!amount) {
            throw StoreError("accounts holds an opening amount that is no decimal");
        }
        // The fields are filled by position. Date, currency and mark are all strings, so a swapped
        // pair would still compile.
        return Account{id, AccountFields{name, *amount, initAmountDate, initCurrency, mark}};
    }

    long long id = 0;
    std::string name;
    std::string initAmount;
    std::string initAmountDate;
    std::string initCurrency;
    std::string mark;
};

// The use() elements carry no names, so they match the placeholders by position: a column added to
// the SQL needs its use() at the same place in the list.
struct InsertAccount : FieldColumns {
    explicit InsertAccount(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO accounts (user_id, name, init_amount, init_amount_date, init_currency,"
                                    " mark, created_at) VALUES (:u, :n, :a, :d, :c, :m, :t) RETURNING id",
                     soci::use(userId), soci::use(name), soci::use(initAmount), soci::use(initAmountDate),
                     soci::use(initCurrency), soci::use(mark), soci::use(createdAt), soci::into(id))) {}
    long long userId = 0;
    long long createdAt = 0;
    // Declared after the variables it binds by reference: members are destroyed in reverse order,
    // so the statement goes before them.
    soci::statement statement;
};

// Here id is an input, bound near the end because the WHERE clause follows the SET list.
struct UpdateAccount : FieldColumns {
    explicit UpdateAccount(soci::session& sql)
        : statement((sql.prepare << "UPDATE accounts SET name = :n, init_amount = :a, init_amount_date = :d,"
                                    " init_currency = :c, mark = :m WHERE id = :i AND user_id = :u",
                     soci::use(name), soci::use(initAmount), soci::use(initAmountDate), soci::use(initCurrency),
                     soci::use(mark), soci::use(id), soci::use(userId))) {}
    long long userId = 0;
    soci::statement statement;
};

struct AccountsOfUser : FieldColumns {
    explicit AccountsOfUser(soci::session& sql)
        : statement((sql.prepare << "SELECT id, name, init_amount, init_amount_date, init_currency, mark FROM accounts"
                                    " WHERE user_id = :u ORDER BY id",
                     soci::use(userId), soci::into(id), soci::into(name), soci::into(initAmount),
                     soci::into(initAmountDate), soci::into(initCurrency), soci::into(mark))) {}

    long long userId = 0;
    soci::statement statement;
};

// Unlike in the statements above, userId is an output here, filled anew for each row.
struct EveryAccount : FieldColumns {
    explicit EveryAccount(soci::session& sql)
        : statement((sql.prepare << "SELECT user_id, id, name, init_amount, init_amount_date, init_currency, mark"
                                    " FROM accounts ORDER BY id",
                     soci::into(userId), soci::into(id), soci::into(name), soci::into(initAmount),
                     soci::into(initAmountDate), soci::into(initCurrency), soci::into(mark))) {}
    long long userId = 0;
    soci::statement statement;
};

// Whether a row comes back is the answer; `one` merely gives the selected constant a place to
// land.
struct OwnedAccount {
    explicit OwnedAccount(soci::session& sql)
        : statement((sql.prepare << "SELECT 1 FROM accounts WHERE id = :i AND user_id = :u", soci::use(id),
                     soci::use(userId), soci::into(one))) {}
    long long id = 0;
    long long userId = 0;
    int one = 0;
    soci::statement statement;
};

// The inner LIMIT caps the work: with :n at 20, a user with 5000 accounts counts as 20, enough to
// tell that a quota of 20 is reached.
constexpr char sqlAccountsOfUser[] =
    "SELECT COUNT(*) FROM (SELECT 1 FROM accounts WHERE user_id = :k LIMIT :n) capped";

// What hangs on an account, deleted with it in this order before the account itself. A table
// that refers to an account, or to what hangs on one, adds its delete here.
constexpr const char* dependentDeletes[] = {
    "DELETE FROM asset_tags WHERE asset_id IN (SELECT id FROM assets WHERE account_id = :a)",
    "DELETE FROM assets WHERE account_id = :a",
    "DELETE FROM transfers WHERE account_id = :a",
    "DELETE FROM account_snapshots WHERE account_id = :a",
};

} // namespace

std::int64_t AccountStore::add(std::int64_t userId, const AccountFields& fields, std::int64_t now,
                               std::int64_t quota, Opening opening) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        // Counted before the insert, so the new account is not part of the number.
        checkQuota<sqlAccountsOfUser>(session, Quota::accountsPerUser, quota, userId);
        auto& insert = session.prepared<InsertAccount>();
        insert.set(fields);
        insert.userId = userId;
        insert.createdAt = now;
        if (!session.fetchWritten(insert.statement)) {
            throw StoreError("inserting an account gave no id");
        }
        // For an opening of 1000 that stands for holdings worth 1000, adding cash as well would
        // make the account worth 2000. The cash needs the new id, hence its place after the
        // insert.
        if (opening == Opening::cash) {
            openCash(session, userId, insert.id, fields.initCurrency, fields.initAmount, now);
        }
        transaction.commit();
        return static_cast<std::int64_t>(insert.id);
    });
}

bool AccountStore::update(std::int64_t userId, std::int64_t accountId, const AccountFields& fields) {
    return database_.run([&](Session& session) {
        auto& update = session.prepared<UpdateAccount>();
        update.set(fields);
        update.id = accountId;
        update.userId = userId;
        // Zero rows match when the id is unknown or belongs to another user. A changed opening
        // amount alters this row alone, not the cash asset that add() may have created.
        return session.change(update.statement) == 1;
    });
}

std::vector<Account> AccountStore::list(std::int64_t userId) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<AccountsOfUser>();
        query.userId = userId;
        std::vector<Account> accounts;
        session.fetchEach(query.statement, [&] {
            accounts.push_back(query.row());
        });
        return accounts;
    });
}

std::vector<OwnedAccountRow> AccountStore::everyAccount() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<EveryAccount>();
        std::vector<OwnedAccountRow> accounts;
        session.fetchEach(query.statement, [&] {
            accounts.push_back({query.userId, query.row()});
        });
        return accounts;
    });
}

// Deletes are rare, so their statements are prepared on each use.
bool AccountStore::remove(std::int64_t userId, const std::vector<std::int64_t>& accountIds) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& owned = session.prepared<OwnedAccount>();
        // All ids are checked before the first delete, because the dependent deletes filter by
        // account id alone and would also hit another user's rows. An empty list passes and
        // returns true.
        for (const std::int64_t accountId : accountIds) {
            owned.id = accountId;
            owned.userId = userId;
            if (!session.fetchOne(owned.statement)) {
                return false;
            }
        }
        for (const std::int64_t accountId : accountIds) {
            const long long id = accountId;
            // The tag links go first because their subquery finds them through the assets rows,
            // which the next statement deletes.
            for (const char* statement : dependentDeletes) {
                session.sql() << statement, soci::use(id);
            }
            session.sql() << "DELETE FROM accounts WHERE id = :a", soci::use(id);
        }
        transaction.commit();
        return true;
    });
}

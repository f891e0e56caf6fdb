#include "store/transfer_store.h"

#include "store/database.h"
#include "store/quota_check.h"

#include "store/soci_includes.h"

#include <algorithm>
#include <limits>

namespace {

Money storedAmount(const std::string& text) {
    const auto parsed = Money::parse(text);
    if (!parsed) {
        throw StoreError("transfers holds an amount that is no decimal");
    }
    return *parsed;
}

// Each statement is prepared once per session and bound to the variables beside it.

constexpr const char* transferColumns = "SELECT id, account_id, change_type, amount, currency, create_time, mark";

// The columns a transfer's fields are written to and read from, in one order.
struct FieldColumns {
    void set(const TransferFields& fields) {
        accountId = fields.accountId;
        changeType = fields.changeType;
        amount = fields.amount.exact();
        currency = fields.currency;
        createTime = fields.createTime;
        mark = fields.mark;
    }

    Transfer row() const {
        return Transfer{id, TransferFields{accountId, changeType, storedAmount(amount), currency, createTime, mark}};
    }

    long long id = 0;
    long long accountId = 0;
    int changeType = 0;
    std::string amount;
    std::string currency;
    std::string createTime;
    std::string mark;
};

struct InsertTransfer : FieldColumns {
    explicit InsertTransfer(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO transfers (user_id, account_id, change_type, amount, currency,"
                                    " create_time, mark, created_at) VALUES (:u, :a, :t, :m, :c, :d, :r, :at)"
                                    " RETURNING id",
                     soci::use(userId), soci::use(accountId), soci::use(changeType), soci::use(amount),
                     soci::use(currency), soci::use(createTime), soci::use(mark), soci::use(createdAt),
                     soci::into(id))) {}
    long long userId = 0;
    long long createdAt = 0;
    soci::statement statement;
};

// Transfers are listed by their date, newest first, and among one day's by id, newest first.
// Dates are "yyyy-MM-dd" texts, which order as the days they name. A page goes on after a
// cursor, the date and id of the last transfer listed.
struct TransferPage : FieldColumns {
    explicit TransferPage(soci::session& sql)
        : statement((sql.prepare << std::string(transferColumns) +
                                        " FROM transfers WHERE account_id = :a AND user_id = :u"
                                        " AND (create_time < :cd OR (create_time = :cd2 AND id < :ci))"
                                        " AND create_time >= :from AND create_time <= :to"
                                        " ORDER BY create_time DESC, id DESC LIMIT :n",
                     soci::use(wantedAccount), soci::use(userId), soci::use(cursorDate), soci::use(cursorDate),
                     soci::use(cursorId), soci::use(from), soci::use(to), soci::use(limit), soci::into(id),
                     soci::into(accountId), soci::into(changeType), soci::into(amount), soci::into(currency),
                     soci::into(createTime), soci::into(mark))) {}
    long long wantedAccount = 0;
    long long userId = 0;
    std::string cursorDate;
    long long cursorId = 0;
    std::string from;
    std::string to;
    long long limit = 0;
    soci::statement statement;
};

// The date of the transfer a page goes on after.
struct CursorDate {
    explicit CursorDate(soci::session& sql)
        : statement((sql.prepare << "SELECT create_time FROM transfers WHERE id = :i AND user_id = :u", soci::use(id),
                     soci::use(userId), soci::into(createTime))) {}
    long long id = 0;
    long long userId = 0;
    std::string createTime;
    soci::statement statement;
};

// Newest first: the later date, then the higher id.
bool listedBefore(const Transfer& a, const Transfer& b) {
    if (a.fields.createTime != b.fields.createTime) {
        return a.fields.createTime > b.fields.createTime;
    }
    return a.id > b.id;
}

// Only the columns the figures need, for all of a user's accounts in one query (an index holds
// them all).
struct FlowsOfUser {
    explicit FlowsOfUser(soci::session& sql)
        : statement((sql.prepare << "SELECT account_id, change_type, amount, currency, created_at FROM transfers"
                                    " WHERE user_id = :u",
                     soci::use(userId), soci::into(accountId), soci::into(changeType), soci::into(amount),
                     soci::into(currency), soci::into(createdAt))) {}
    long long userId = 0;
    long long accountId = 0;
    int changeType = 0;
    std::string amount;
    std::string currency;
    long long createdAt = 0;
    soci::statement statement;
};

struct DeleteTransfer {
    explicit DeleteTransfer(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM transfers WHERE id = :i AND user_id = :u", soci::use(id),
                     soci::use(userId))) {}
    long long id = 0;
    long long userId = 0;
    soci::statement statement;
};

constexpr char sqlTransfersOfAccount[] =
    "SELECT COUNT(*) FROM (SELECT 1 FROM transfers WHERE account_id = :k LIMIT :n) capped";

// Runs a prepared query to its end, adding each row.
template <typename Query>
void collect(Session& session, Query& query, std::vector<Transfer>& rows) {
    session.fetchEach(query.statement, [&] {
        rows.push_back(query.row());
    });
}

} // namespace

std::int64_t insertTransfer(Session& session, std::int64_t userId, const TransferFields& fields, std::int64_t now,
                            std::int64_t quota) {
    checkQuota<sqlTransfersOfAccount>(session, Quota::transfersPerAccount, quota, fields.accountId);
    auto& insert = session.prepared<InsertTransfer>();
    insert.set(fields);
    insert.userId = userId;
    insert.createdAt = now;
    if (!session.fetchWritten(insert.statement)) {
        throw StoreError("inserting a transfer gave no id");
    }
    return static_cast<std::int64_t>(insert.id);
}

std::int64_t TransferStore::add(std::int64_t userId, const TransferFields& fields, std::int64_t now,
                                std::int64_t quota) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        const std::int64_t id = insertTransfer(session, userId, fields, now, quota);
        transaction.commit();
        return id;
    });
}

std::vector<Transfer> TransferStore::page(std::int64_t userId, const TransferQuery& wanted) const {
    return database_.run([&](Session& session) {
        // The first page starts after every date; a later one after the last transfer listed,
        // and when that one is gone there is nothing to go on from.
        std::string cursorDate = "9999-99-99";
        if (wanted.beforeId > 0) {
            auto& cursor = session.prepared<CursorDate>();
            cursor.id = wanted.beforeId;
            cursor.userId = userId;
            if (!session.fetchOne(cursor.statement)) {
                return std::vector<Transfer>{};
            }
            cursorDate = cursor.createTime;
        }
        auto& query = session.prepared<TransferPage>();
        std::vector<Transfer> rows;
        // Each account's first `limit`, then the first of them all: a page never skips a row.
        for (const std::int64_t accountId : wanted.accountIds) {
            query.wantedAccount = accountId;
            query.userId = userId;
            query.cursorDate = cursorDate;
            query.cursorId = wanted.beforeId > 0 ? wanted.beforeId : std::numeric_limits<long long>::max();
            query.from = wanted.beginDate;
            query.to = wanted.endDate.empty() ? "9999-12-31" : wanted.endDate;
            query.limit = static_cast<long long>(wanted.limit);
            collect(session, query, rows);
        }
        std::sort(rows.begin(), rows.end(), listedBefore);
        rows.resize(std::min(rows.size(), wanted.limit));
        return rows;
    });
}

std::vector<TransferFlow> TransferStore::flowsOf(std::int64_t userId) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<FlowsOfUser>();
        query.userId = userId;
        std::vector<TransferFlow> flows;
        session.fetchEach(query.statement, [&] {
            flows.push_back(
                {query.accountId, query.changeType, storedAmount(query.amount), query.currency, query.createdAt});
        });
        return flows;
    });
}

bool TransferStore::remove(std::int64_t userId, const std::vector<std::int64_t>& transferIds) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& remove = session.prepared<DeleteTransfer>();
        for (const std::int64_t transferId : transferIds) {
            remove.id = transferId;
            remove.userId = userId;
            if (session.change(remove.statement) != 1) {
                return false;
            }
        }
        transaction.commit();
        return true;
    });
}

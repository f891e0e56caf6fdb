/*
 * Keeps an account's money in step when an asset is added, deleted or resized, so the change
 * itself shows no profit. balance() turns the change into one signed amount and hands it either to
 * the account's cash row or to a new transfer. The cash path locks, reads, checks and then writes,
 * so it relies on the transaction the caller already holds open. A missing cash row counts as zero
 * throughout.
 */
#include "store/cash_book.h"

#include "domain/calendar_date.h"
#include "domain/refusal.h"
#include "store/database.h"
#include "store/transfer_store.h"

#include "store/soci_includes.h"

namespace {

// Amounts are kept with the three decimals a typed amount may have.
constexpr int keptDecimals = 3;
constexpr int transferIn = 1;
constexpr int transferOut = 2;

// The statement binds the addresses of the fields above it, so it is declared last and the inputs
// must be set before each run.
struct CashOfAccount {
    explicit CashOfAccount(soci::session& sql)
        : statement((sql.prepare << "SELECT id, num, price FROM assets WHERE account_id = :a AND user_id = :u"
                                    " AND item_type = 0 AND name = :n AND currency = :c ORDER BY id LIMIT 1",
                     soci::use(accountId), soci::use(userId), soci::use(name), soci::use(currency), soci::into(id),
                     soci::into(num), soci::into(price))) {}
    long long accountId = 0;
    long long userId = 0;
    std::string name = cashName;
    std::string currency;
    long long id = 0;
    std::string num;
    std::string price;
    soci::statement statement;
};

// The cash is kept as one unit worth the whole amount, so that the table shows it as its price.
struct SetCash {
    explicit SetCash(soci::session& sql)
        : statement((sql.prepare << "UPDATE assets SET num = '1', price = :p WHERE id = :i", soci::use(price),
                     soci::use(id))) {}
    std::string price;
    long long id = 0;
    soci::statement statement;
};

AssetFields cashFields(std::int64_t accountId, const std::string& currency, Money amount) {
    return AssetFields{accountId, cashName, "-", Money::whole(1), amount, otherItem, currency, "", "", "{}"};
}

void payFromCash(Session& session, std::int64_t userId, const ValueChange& change, Money amount, std::int64_t now) {
    // Read, then written: two changes of one account's cash at once on PostgreSQL (an add beside a
    // save or a delete) must not both start from the same amount.
    session.lockForTransaction(LockKind::accountCash, std::to_string(change.accountId) + ":" + change.currency);
    auto& cash = session.prepared<CashOfAccount>();
    cash.accountId = change.accountId;
    cash.userId = userId;
    cash.currency = change.currency;
    const bool held = session.fetchOne(cash.statement);
    // The object is reused across calls, so num and price still hold an earlier account's text
    // when no row was found; held must be tested first.
    const Money have = held ? storedDecimal(cash.num) * storedDecimal(cash.price) : Money();
    if (amount.isPositive() && have < amount) {
        throw Refusal(400, "账户现金不足：需要 " + amount.text(2) + " " + change.currency + "，账户现金 " + have.text(2) +
                               " " + change.currency);
    }
    // Only a negative amount gets here without a cash row, since a positive one exceeds zero cash
    // and was refused above; -amount is therefore the positive sum coming back.
    if (!held) {
        insertAsset(session, userId, cashFields(change.accountId, change.currency, -amount), now);
        return;
    }
    auto& set = session.prepared<SetCash>();
    // Subtracting covers both directions: with 100 held, an amount of 30 leaves 70 and an amount
    // of -30 leaves 130.
    set.price = (have - amount).exact();
    set.id = cash.id;
    session.change(set.statement);
}

void recordTransfer(Session& session, std::int64_t userId, const ValueChange& change, Money amount,
                    std::int64_t now, std::int64_t quota) {
    TransferFields fields;
    fields.accountId = change.accountId;
    // The sign becomes the direction and the stored amount stays positive: -250 is recorded as a
    // transfer out of 250.
    fields.changeType = amount.isPositive() ? transferIn : transferOut;
    fields.amount = amount.isPositive() ? amount : -amount;
    fields.currency = change.currency;
    fields.createTime = isoDate(localDate(now));
    fields.mark = change.mark;
    insertTransfer(session, userId, fields, now, quota);
}

} // namespace

bool isCash(const AssetFields& fields) {
    return fields.itemType == otherItem && fields.name == cashName;
}

// For example, 1.235 units at 2.345 make 2.896075, kept as 2.896.
Money heldValue(Money num, Money price) {
    return (num * price).rounded(keptDecimals);
}

void balance(Session& session, std::int64_t userId, const AssetFields& subject, const ValueChange& change,
             Funding funding, std::int64_t now, std::int64_t transferQuota) {
    if (funding == Funding::cash && isCash(subject)) {
        throw Refusal(400, "现金不能由账户现金支付或转入账户现金");
    }
    if (funding == Funding::none) {
        return;
    }
    const Money amount = heldValue(change.num, change.price);
    // Tested after rounding, so a change worth less than the kept decimals, such as 0.01 at 0.01,
    // moves no cash and records no transfer.
    if (amount.isZero()) {
        return;
    }
    if (funding == Funding::cash) {
        payFromCash(session, userId, change, amount, now);
    } else {
        recordTransfer(session, userId, change, amount, now, transferQuota);
    }
}

void openCash(Session& session, std::int64_t userId, std::int64_t accountId, const std::string& currency,
              Money amount, std::int64_t now) {
    // An account opened with zero gets no cash row; payFromCash inserts one when money first comes
    // back.
    if (!amount.isZero()) {
        insertAsset(session, userId, cashFields(accountId, currency, amount), now);
    }
}

/*
 * Stores the hashes of sent codes and tracks how each is used up. Issuing locks the number, drops
 * its old rows, checks the sending limits and inserts the code in one transaction. To judge a
 * guess, a caller looks up the latest code, claims a try on its id and, if the guess is right,
 * consumes it, which gives the try back. Claiming and consuming each put their condition inside a
 * single UPDATE, so parallel requests are settled by the database. Comparing hashes and checking
 * expiry are left to the caller.
 */
#include "store/sms_code_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct DeleteOldCodes {
    explicit DeleteOldCodes(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM sms_codes WHERE telephone = :t AND sent_at < :w",
                     soci::use(telephone), soci::use(windowStart))) {}
    std::string telephone;
    long long windowStart = 0;
    soci::statement statement;
};

// Counts every send to the number, whatever its event and whether or not the code was used. MAX
// over no rows is NULL, which is why the time has an indicator.
struct RecentSends {
    explicit RecentSends(soci::session& sql)
        : statement((sql.prepare << "SELECT COUNT(*), MAX(sent_at) FROM sms_codes WHERE telephone = :t",
                     soci::use(telephone), soci::into(count), soci::into(last, lastIndicator))) {}
    std::string telephone;
    long long count = 0;
    long long last = 0;
    soci::indicator lastIndicator = soci::i_null;
    soci::statement statement;
};

struct InsertCode {
    explicit InsertCode(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO sms_codes (telephone, event, code_hash, sent_at, expires_at) "
                                    "VALUES (:t, :e, :h, :s, :x) RETURNING id",
                     soci::use(code.telephone), soci::use(code.event), soci::use(code.codeHash), soci::use(sentAt),
                     soci::use(expiresAt), soci::into(id))) {}
    // Its fields are bound by reference, so a new code is assigned into this member and not put in
    // its place.
    NewSmsCode code;
    long long sentAt = 0;
    long long expiresAt = 0;
    long long id = 0;
    soci::statement statement;
};

// Used and expired codes are returned too. Ordering by id picks one row even when two codes were
// sent in the same second.
struct LatestCode {
    explicit LatestCode(soci::session& sql)
        : statement((sql.prepare << "SELECT id, code_hash, expires_at, used FROM sms_codes "
                                    "WHERE telephone = :t AND event = :e ORDER BY id DESC LIMIT 1",
                     soci::use(telephone), soci::use(event), soci::into(id), soci::into(code.codeHash),
                     soci::into(expiresAt), soci::into(used))) {}
    std::string telephone;
    std::string event;
    long long id = 0;
    long long expiresAt = 0;
    int used = 0;
    StoredSmsCode code;
    soci::statement statement;
};

// The limit is tested and the try counted in one UPDATE: with maxTries 3, the stored counts 0, 1
// and 2 give back 1, 2 and 3, and a fourth call matches no row.
struct ClaimTry {
    explicit ClaimTry(soci::session& sql)
        : statement((sql.prepare << "UPDATE sms_codes SET failed_tries = failed_tries + 1 "
                                    "WHERE id = :id AND used = 0 AND failed_tries < :m RETURNING failed_tries",
                     soci::use(id), soci::use(maxTries), soci::into(tries))) {}
    long long id = 0;
    int maxTries = 0;
    int tries = 0;
    soci::statement statement;
};

// The subtraction undoes the try added by ClaimTry, so a try must have been claimed first.
struct ConsumeCode {
    explicit ConsumeCode(soci::session& sql)
        : statement((sql.prepare << "UPDATE sms_codes SET used = 1, failed_tries = failed_tries - 1 "
                                    "WHERE id = :id AND used = 0",
                     soci::use(id))) {}
    long long id = 0;
    soci::statement statement;
};

// Unlike ConsumeCode it leaves the tries as they are and does not care whether the code was
// already used.
struct DiscardCode {
    explicit DiscardCode(soci::session& sql)
        : statement((sql.prepare << "UPDATE sms_codes SET used = 1 WHERE id = :id", soci::use(id))) {}
    long long id = 0;
    soci::statement statement;
};

// Runs an Update that changes the code with this id; the rows it changed.
template <typename Update>
long long updateCode(Database& database, std::int64_t id) {
    return database.run([&](Session& session) {
        auto& update = session.prepared<Update>();
        update.id = id;
        return session.change(update.statement);
    });
}

} // namespace

SmsCodeStore::Issued SmsCodeStore::issue(const NewSmsCode& code, const SendLimits& limits, std::int64_t& id) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        // Locked by number, so sends to different numbers do not share a lock key, while two to
        // the same number are checked one after the other.
        session.lockForTransaction(LockKind::smsSends, code.telephone);
        // Rows older than any window are of no further use.
        auto& prune = session.prepared<DeleteOldCodes>();
        prune.telephone = code.telephone;
        // For a window of 3600 seconds at 10000, rows sent before 6400 go, and one sent at exactly
        // 6400 still counts. RecentSends relies on this, having no time condition of its own.
        prune.windowStart = code.sentAt - limits.windowLength;
        session.change(prune.statement);
        auto& recent = session.prepared<RecentSends>();
        recent.telephone = code.telephone;
        session.fetchOne(recent.statement);
        // With an interval of 60 and a last send at 1000, 1059 is too soon and 1060 passes.
        // Without an earlier send the indicator is null and the last time must not be read, as the
        // kept statement may still hold one from another number.
        if (recent.lastIndicator == soci::i_ok && code.sentAt - recent.last < limits.minInterval) {
            return Issued::tooSoon;
        }
        if (recent.count >= limits.maxInWindow) {
            return Issued::windowFull;
        }
        auto& insert = session.prepared<InsertCode>();
        insert.code = code;
        insert.sentAt = code.sentAt;
        insert.expiresAt = code.expiresAt;
        session.fetchWritten(insert.statement);
        transaction.commit();
        // Set only after the commit, so a refusal leaves the caller's variable as it was.
        id = insert.id;
        return Issued::ok;
    });
}

std::optional<StoredSmsCode> SmsCodeStore::latest(const std::string& telephone, const std::string& event) {
    return database_.run([&](Session& session) -> std::optional<StoredSmsCode> {
        auto& query = session.prepared<LatestCode>();
        query.telephone = telephone;
        query.event = event;
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        // The statement fills only the hash of its code member; the other fields are copied from
        // the plain variables bound beside it.
        StoredSmsCode code = query.code;
        code.id = query.id;
        code.expiresAt = query.expiresAt;
        code.used = query.used != 0;
        return code;
    });
}

std::optional<int> SmsCodeStore::claimTry(std::int64_t id, int maxTries) {
    return database_.run([&](Session& session) -> std::optional<int> {
        auto& update = session.prepared<ClaimTry>();
        update.id = id;
        update.maxTries = maxTries;
        if (!session.fetchWritten(update.statement)) {
            return std::nullopt;
        }
        return update.tries;
    });
}

bool SmsCodeStore::consume(std::int64_t id) {
    // Of two requests with the right guess, the first changes one row and gets true; the second
    // finds the code used, changes none and gets false.
    return updateCode<ConsumeCode>(database_, id) == 1;
}

void SmsCodeStore::discard(std::int64_t id) {
    updateCode<DiscardCode>(database_, id);
}

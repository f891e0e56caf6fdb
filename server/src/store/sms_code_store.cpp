#include "store/sms_code_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

SmsCodeStore::Issued SmsCodeStore::issue(const NewSmsCode& code, const SendLimits& limits, std::int64_t& id) {
    soci::session sql(database_.pool());
    Transaction transaction(sql, database_.dialect());
    const long long windowStart = code.sentAt - limits.windowLength;
    // Rows older than any window are of no further use.
    sql << "DELETE FROM sms_codes WHERE telephone = :t AND sent_at < :w", soci::use(code.telephone),
        soci::use(windowStart);
    long long count = 0;
    long long last = 0;
    soci::indicator lastIndicator = soci::i_null;
    sql << "SELECT COUNT(*), MAX(sent_at) FROM sms_codes WHERE telephone = :t", soci::use(code.telephone),
        soci::into(count), soci::into(last, lastIndicator);
    if (lastIndicator == soci::i_ok && code.sentAt - last < limits.minInterval) {
        return Issued::tooSoon;
    }
    if (count >= limits.maxInWindow) {
        return Issued::windowFull;
    }
    const long long sentAt = code.sentAt;
    const long long expiresAt = code.expiresAt;
    long long newId = 0;
    sql << "INSERT INTO sms_codes (telephone, event, code_hash, sent_at, expires_at) "
           "VALUES (:t, :e, :h, :s, :x) RETURNING id",
        soci::use(code.telephone), soci::use(code.event), soci::use(code.codeHash), soci::use(sentAt),
        soci::use(expiresAt), soci::into(newId);
    transaction.commit();
    id = newId;
    return Issued::ok;
}

std::optional<StoredSmsCode> SmsCodeStore::latest(const std::string& telephone, const std::string& event) {
    soci::session sql(database_.pool());
    long long id = 0;
    long long expiresAt = 0;
    StoredSmsCode code;
    int used = 0;
    sql << "SELECT id, code_hash, expires_at, failed_tries, used FROM sms_codes "
           "WHERE telephone = :t AND event = :e ORDER BY id DESC LIMIT 1",
        soci::use(telephone), soci::use(event), soci::into(id), soci::into(code.codeHash), soci::into(expiresAt),
        soci::into(code.failedTries), soci::into(used);
    if (!sql.got_data()) {
        return std::nullopt;
    }
    code.id = id;
    code.expiresAt = expiresAt;
    code.used = used != 0;
    return code;
}

bool SmsCodeStore::claimTry(std::int64_t id, int maxTries) {
    soci::session sql(database_.pool());
    const long long key = id;
    soci::statement update = (sql.prepare << "UPDATE sms_codes SET failed_tries = failed_tries + 1 "
                                             "WHERE id = :id AND used = 0 AND failed_tries < :m",
                              soci::use(key), soci::use(maxTries));
    update.execute(true);
    return update.get_affected_rows() == 1;
}

bool SmsCodeStore::consume(std::int64_t id) {
    soci::session sql(database_.pool());
    const long long key = id;
    soci::statement update =
        (sql.prepare << "UPDATE sms_codes SET used = 1, failed_tries = failed_tries - 1 WHERE id = :id AND used = 0",
         soci::use(key));
    update.execute(true);
    return update.get_affected_rows() == 1;
}

void SmsCodeStore::discard(std::int64_t id) {
    soci::session sql(database_.pool());
    const long long key = id;
    sql << "UPDATE sms_codes SET used = 1 WHERE id = :id", soci::use(key);
}

#include "store/token_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

void insertPair(soci::session& sql, long long loginId, const TokenPairHashes& tokens) {
    const long long accessExpiresAt = tokens.accessExpiresAt;
    const long long refreshExpiresAt = tokens.refreshExpiresAt;
    sql << "INSERT INTO tokens (token_hash, login_id, kind, expires_at) VALUES (:h, :l, 'access', :x)",
        soci::use(tokens.accessHash), soci::use(loginId), soci::use(accessExpiresAt);
    sql << "INSERT INTO tokens (token_hash, login_id, kind, expires_at) VALUES (:h, :l, 'refresh', :x)",
        soci::use(tokens.refreshHash), soci::use(loginId), soci::use(refreshExpiresAt);
}

} // namespace

void TokenStore::startLogin(std::int64_t userId, const std::string& platform, const TokenPairHashes& tokens,
                            std::int64_t now) {
    soci::session sql(database_.pool());
    Transaction transaction(sql, database_.dialect());
    const long long user = userId;
    const long long createdAt = now;
    long long loginId = 0;
    sql << "INSERT INTO logins (user_id, platform, created_at) VALUES (:u, :p, :c) RETURNING id", soci::use(user),
        soci::use(platform), soci::use(createdAt), soci::into(loginId);
    insertPair(sql, loginId, tokens);
    transaction.commit();
}

std::optional<TokenOwner> TokenStore::accessOwner(const std::string& accessHash, std::int64_t now) {
    soci::session sql(database_.pool());
    const long long at = now;
    long long userId = 0;
    long long loginId = 0;
    sql << "SELECT l.user_id, l.id FROM tokens t JOIN logins l ON l.id = t.login_id JOIN users u ON u.id = l.user_id "
           "WHERE t.token_hash = :h AND t.kind = 'access' AND t.expires_at > :n AND l.revoked = 0 AND u.is_active = 1",
        soci::use(accessHash), soci::use(at), soci::into(userId), soci::into(loginId);
    if (!sql.got_data()) {
        return std::nullopt;
    }
    return TokenOwner{userId, loginId};
}

TokenStore::Rotation TokenStore::rotate(const std::string& refreshHash, const TokenPairHashes& next,
                                        std::int64_t now) {
    soci::session sql(database_.pool());
    Transaction transaction(sql, database_.dialect());
    long long loginId = 0;
    long long expiresAt = 0;
    int rotated = 0;
    int usable = 0;
    sql << "SELECT t.login_id, t.expires_at, t.rotated, CASE WHEN l.revoked = 0 AND u.is_active = 1 THEN 1 ELSE 0 END "
           "FROM tokens t JOIN logins l ON l.id = t.login_id JOIN users u ON u.id = l.user_id "
           "WHERE t.token_hash = :h AND t.kind = 'refresh'",
        soci::use(refreshHash), soci::into(loginId), soci::into(expiresAt), soci::into(rotated), soci::into(usable);
    if (!sql.got_data() || usable == 0) {
        return Rotation::unknown;
    }
    if (expiresAt <= now) {
        return Rotation::expired;
    }
    // Guarded by `rotated = 0` so that of two swaps of one token at once only one succeeds.
    soci::statement swap =
        (sql.prepare << "UPDATE tokens SET rotated = 1 WHERE token_hash = :h AND rotated = 0", soci::use(refreshHash));
    swap.execute(true);
    if (rotated != 0 || swap.get_affected_rows() != 1) {
        sql << "UPDATE logins SET revoked = 1 WHERE id = :l", soci::use(loginId);
        transaction.commit();
        return Rotation::reused;
    }
    // Tokens past their time are of no further use, not even for spotting reuse.
    const long long at = now;
    sql << "DELETE FROM tokens WHERE login_id = :l AND expires_at <= :n", soci::use(loginId), soci::use(at);
    insertPair(sql, loginId, next);
    transaction.commit();
    return Rotation::ok;
}

void TokenStore::revokeOtherLogins(std::int64_t userId, std::int64_t keepLoginId) {
    soci::session sql(database_.pool());
    const long long user = userId;
    const long long keep = keepLoginId;
    sql << "UPDATE logins SET revoked = 1 WHERE user_id = :u AND id <> :k", soci::use(user), soci::use(keep);
}

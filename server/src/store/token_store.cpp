/*
 * Keeps logins together with the hashes of their access and refresh tokens. startLogin creates a
 * login with its first pair, accessOwner resolves an access token to its user, and rotate swaps a
 * refresh token for a new pair under the same login. Revoking only sets a flag on the login; the
 * token lookups join to that row, so one update stops every token of the login. revokeOtherLogins
 * works on a session passed in by its caller, so it can be part of a larger piece of work.
 */
#include "store/token_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct InsertLogin {
    // createdAt is bound twice, so a new login starts with its owner proven at the moment it was
    // created.
    explicit InsertLogin(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO logins (user_id, platform, created_at, owner_proven_at) "
                                    "VALUES (:u, :p, :c, :c2) RETURNING id",
                     soci::use(userId), soci::use(platform), soci::use(createdAt), soci::use(createdAt),
                     soci::into(loginId))) {}
    long long userId = 0;
    std::string platform;
    long long createdAt = 0;
    long long loginId = 0;
    soci::statement statement;
};

struct InsertToken {
    explicit InsertToken(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO tokens (token_hash, login_id, kind, expires_at) VALUES (:h, :l, :k, :x)",
                     soci::use(hash), soci::use(loginId), soci::use(kind), soci::use(expiresAt))) {}
    std::string hash;
    long long loginId = 0;
    std::string kind;
    long long expiresAt = 0;
    soci::statement statement;
};

// All conditions sit in the query, so an unknown hash, a refresh token, an expired token, a
// revoked login and an inactive user all come back as no row. A token is no longer accepted at its
// expiry second: one with expires_at 1000 works at 999 and fails at 1000.
struct AccessOwnerQuery {
    explicit AccessOwnerQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT l.user_id, l.id, u.is_staff FROM tokens t JOIN logins l ON l.id = t.login_id "
                                    "JOIN users u ON u.id = l.user_id WHERE t.token_hash = :h AND t.kind = 'access' "
                                    "AND t.expires_at > :n AND l.revoked = 0 AND u.is_active = 1",
                     soci::use(hash), soci::use(now), soci::into(userId), soci::into(loginId), soci::into(staff))) {}
    std::string hash;
    long long now = 0;
    long long userId = 0;
    long long loginId = 0;
    int staff = 0;
    soci::statement statement;
};

// Unlike the access lookup, this also returns tokens that are expired or already rotated, because
// rotate answers each case differently. `usable` is 0 when the login is revoked or the user is
// inactive.
struct RefreshTokenQuery {
    explicit RefreshTokenQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT t.login_id, l.user_id, t.expires_at, t.rotated, "
                                    "CASE WHEN l.revoked = 0 AND u.is_active = 1 THEN 1 ELSE 0 END "
                                    "FROM tokens t JOIN logins l ON l.id = t.login_id JOIN users u ON u.id = l.user_id "
                                    "WHERE t.token_hash = :h AND t.kind = 'refresh'",
                     soci::use(hash), soci::into(loginId), soci::into(userId), soci::into(expiresAt),
                     soci::into(rotated), soci::into(usable))) {}
    std::string hash;
    long long loginId = 0;
    long long userId = 0;
    long long expiresAt = 0;
    int rotated = 0;
    int usable = 0;
    soci::statement statement;
};

// Guarded by `rotated = 0` so that of two swaps of one token at once only one succeeds.
struct MarkRotated {
    explicit MarkRotated(soci::session& sql)
        : statement((sql.prepare << "UPDATE tokens SET rotated = 1 WHERE token_hash = :h AND rotated = 0",
                     soci::use(hash))) {}
    std::string hash;
    soci::statement statement;
};

struct DeleteExpiredTokens {
    explicit DeleteExpiredTokens(soci::session& sql)
        : statement((sql.prepare << "DELETE FROM tokens WHERE login_id = :l AND expires_at <= :n", soci::use(loginId),
                     soci::use(now))) {}
    long long loginId = 0;
    long long now = 0;
    soci::statement statement;
};

// Can only shorten a token's life: with `until` at 500, an expiry of 900 becomes 500 and one of
// 300 stays. `until` is bound twice, for the new value and for the comparison.
struct CapAccessTokens {
    explicit CapAccessTokens(soci::session& sql)
        : statement((sql.prepare << "UPDATE tokens SET expires_at = :u WHERE login_id = :l AND kind = 'access' "
                                    "AND expires_at > :u2",
                     soci::use(until), soci::use(loginId), soci::use(until))) {}
    long long until = 0;
    long long loginId = 0;
    soci::statement statement;
};

struct RevokeLogin {
    explicit RevokeLogin(soci::session& sql)
        : statement((sql.prepare << "UPDATE logins SET revoked = 1 WHERE id = :l", soci::use(loginId))) {}
    long long loginId = 0;
    soci::statement statement;
};

struct RevokeOtherLogins {
    explicit RevokeOtherLogins(soci::session& sql)
        : statement((sql.prepare << "UPDATE logins SET revoked = 1 WHERE user_id = :u AND id <> :k", soci::use(userId),
                     soci::use(keepLoginId))) {}
    long long userId = 0;
    long long keepLoginId = 0;
    soci::statement statement;
};

struct OwnerProvenAtQuery {
    explicit OwnerProvenAtQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT owner_proven_at FROM logins WHERE id = :l", soci::use(loginId),
                     soci::into(provenAt))) {}
    long long loginId = 0;
    long long provenAt = 0;
    soci::statement statement;
};

struct SetOwnerProvenAt {
    explicit SetOwnerProvenAt(soci::session& sql)
        : statement((sql.prepare << "UPDATE logins SET owner_proven_at = :a WHERE id = :l", soci::use(provenAt),
                     soci::use(loginId))) {}
    long long provenAt = 0;
    long long loginId = 0;
    soci::statement statement;
};

// Opens no transaction itself; startLogin and rotate both call it inside theirs, so a login does
// not end up with half a pair. The kind texts must match those the lookup queries test for.
void insertPair(Session& session, long long loginId, const TokenPairHashes& tokens) {
    auto& insert = session.prepared<InsertToken>();
    insert.loginId = loginId;
    insert.hash = tokens.accessHash;
    insert.kind = "access";
    insert.expiresAt = tokens.accessExpiresAt;
    session.change(insert.statement);
    // The same prepared statement runs again, so each field that differs has to be assigned anew,
    // while loginId carries over from the first insert.
    insert.hash = tokens.refreshHash;
    insert.kind = "refresh";
    insert.expiresAt = tokens.refreshExpiresAt;
    session.change(insert.statement);
}

void revoke(Session& session, long long loginId) {
    auto& revoke = session.prepared<RevokeLogin>();
    revoke.loginId = loginId;
    session.change(revoke.statement);
}

} // namespace

void TokenStore::startLogin(std::int64_t userId, const std::string& platform, const TokenPairHashes& tokens,
                            std::int64_t now) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& login = session.prepared<InsertLogin>();
        login.userId = userId;
        login.platform = platform;
        login.createdAt = now;
        // Executes the insert and reads the row that RETURNING gives back. This must happen before
        // insertPair, which needs the new loginId.
        session.fetchWritten(login.statement);
        insertPair(session, login.loginId, tokens);
        transaction.commit();
    });
}

std::optional<TokenOwner> TokenStore::accessOwner(const std::string& accessHash, std::int64_t now) {
    return database_.run([&](Session& session) -> std::optional<TokenOwner> {
        auto& query = session.prepared<AccessOwnerQuery>();
        query.hash = accessHash;
        query.now = now;
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        return TokenOwner{query.userId, query.loginId, query.staff != 0};
    });
}

TokenStore::Rotation TokenStore::rotate(const std::string& refreshHash, const TokenPairHashes& next,
                                        std::int64_t now, std::int64_t previousAccessUntil,
                                        std::int64_t& userId) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& token = session.prepared<RefreshTokenQuery>();
        token.hash = refreshHash;
        // This one answer covers a hash that is no refresh token, a revoked login and an inactive
        // user. userId is left untouched here, and is set for every other outcome.
        if (!session.fetchOne(token.statement) || token.usable == 0) {
            return Rotation::unknown;
        }
        userId = token.userId;
        // Tested before reuse, so a token that is both expired and already rotated is reported as
        // expired and does not revoke the login.
        if (token.expiresAt <= now) {
            return Rotation::expired;
        }
        const long long loginId = token.loginId;
        auto& mark = session.prepared<MarkRotated>();
        mark.hash = refreshHash;
        // A token marked earlier is caught by the first test. If another swap marks it after the
        // row was read, the guarded update changes 0 rows instead of 1, which counts as reuse too.
        if (token.rotated != 0 || session.change(mark.statement) != 1) {
            revoke(session, loginId);
            // Unlike the other refusals this one has to commit, or the revocation would be lost
            // with the transaction.
            transaction.commit();
            return Rotation::reused;
        }
        // Tokens past their time are of no further use, not even for spotting reuse.
        auto& purge = session.prepared<DeleteExpiredTokens>();
        purge.loginId = loginId;
        purge.now = now;
        session.change(purge.statement);
        // Must run before insertPair: the new access token has the same login and kind, so capping
        // afterwards would shorten its life as well.
        auto& cap = session.prepared<CapAccessTokens>();
        cap.loginId = loginId;
        cap.until = previousAccessUntil;
        session.change(cap.statement);
        insertPair(session, loginId, next);
        transaction.commit();
        return Rotation::ok;
    });
}

void TokenStore::revokeLogin(std::int64_t loginId) {
    database_.run([&](Session& session) { revoke(session, loginId); });
}

std::int64_t TokenStore::ownerProvenAt(std::int64_t loginId) {
    return database_.run([&](Session& session) -> std::int64_t {
        auto& query = session.prepared<OwnerProvenAtQuery>();
        query.loginId = loginId;
        // Gives 0 when there is no such login. A revoked login still returns its stored time, as
        // the query does not look at the flag.
        return session.fetchOne(query.statement) ? query.provenAt : 0;
    });
}

void TokenStore::setOwnerProvenAt(std::int64_t loginId, std::int64_t at) {
    database_.run([&](Session& session) {
        auto& update = session.prepared<SetOwnerProvenAt>();
        update.provenAt = at;
        update.loginId = loginId;
        // The row count is not looked at, so an id without a login changes nothing and raises no
        // error.
        session.change(update.statement);
    });
}

// Runs on the caller's session and commits nothing itself. If keepLoginId is not one of the user's
// logins, all of them are revoked.
void revokeOtherLogins(Session& session, std::int64_t userId, std::int64_t keepLoginId) {
    auto& revoke = session.prepared<RevokeOtherLogins>();
    revoke.userId = userId;
    revoke.keepLoginId = keepLoginId;
    session.change(revoke.statement);
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;
class Session;

// The hashes of one access and refresh token pair and when each stops working.
struct TokenPairHashes {
    std::string accessHash;
    std::int64_t accessExpiresAt = 0;
    std::string refreshHash;
    std::int64_t refreshExpiresAt = 0;
};

// Whose token it is: the user and the login (the family of tokens one login started).
struct TokenOwner {
    std::int64_t userId = 0;
    std::int64_t loginId = 0;
    bool isStaff = false;
};

// The logins and tokens tables. Only SHA-256 hashes of tokens are stored.
class TokenStore {
public:
    enum class Rotation { ok, unknown, expired, reused };

    explicit TokenStore(Database& database) : database_(database) {}

    // Starts a login of the user with its first pair of tokens.
    void startLogin(std::int64_t userId, const std::string& platform, const TokenPairHashes& tokens,
                    std::int64_t now);

    // The owner of a live access token of a live login of an active user.
    std::optional<TokenOwner> accessOwner(const std::string& accessHash, std::int64_t now);

    // Swaps a refresh token for a new pair. The login's earlier access tokens then expire at
    // `previousAccessUntil` at the latest, so requests already under way with one still pass.
    // Presenting a refresh token that was already swapped means a copy of it is in other hands:
    // the whole login is revoked (result `reused`). `userId` receives the login's user whenever
    // the token was found.
    Rotation rotate(const std::string& refreshHash, const TokenPairHashes& next, std::int64_t now,
                    std::int64_t previousAccessUntil, std::int64_t& userId);

    // Revokes the whole login: its access and refresh tokens stop working.
    void revokeLogin(std::int64_t loginId);
    // When the owner of the login last proved to be at its keyboard (its start, or a code sent
    // to the account's number); 0 for an unknown login.
    std::int64_t ownerProvenAt(std::int64_t loginId);
    void setOwnerProvenAt(std::int64_t loginId, std::int64_t at);

private:
    Database& database_;
};

// Revokes every login of the user but `keepLoginId`, on the session of the caller's transaction
// (a password or number change ends the other logins together with the change).
void revokeOtherLogins(Session& session, std::int64_t userId, std::int64_t keepLoginId);

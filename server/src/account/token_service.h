#pragma once

#include "domain/clock.h"
#include "store/token_store.h"

#include <cstdint>
#include <optional>
#include <string>

// A fresh pair as the client stores it.
struct TokenPair {
    std::string accessToken;
    std::string refreshToken;
    std::int64_t expiresIn = 0;  // seconds the access token lives
};

// Issues, checks and rotates login tokens. Tokens are random; only their hashes are kept.
class TokenService {
public:
    static constexpr std::int64_t accessLifetime = 7 * 24 * 3600;
    static constexpr std::int64_t refreshLifetime = 30 * 24 * 3600;
    // How long the access token of a pair stays good after its refresh token was swapped, for
    // requests already under way with it.
    static constexpr std::int64_t previousAccessGrace = 60;
    // How long a login counts as held by the owner after it started, or after the owner answered
    // a "verifyOwner" code: the time in which it may change the password or the number.
    static constexpr std::int64_t ownerProofLifetime = 10 * 60;

    TokenService(TokenStore& store, const Clock& clock) : store_(store), clock_(clock) {}

    TokenPair startLogin(std::int64_t userId, const std::string& platform);
    // The user (with the staff flag) and login of a live access token.
    std::optional<TokenOwner> owner(const std::string& accessToken);
    // Throws Refusal 401 for an unknown, expired, revoked or reused refresh token. A reused one
    // ends its whole login and is logged as a security event from `clientAddress`.
    TokenPair refresh(const std::string& refreshToken, const std::string& clientAddress);
    // Ends the login: its access and refresh tokens stop working.
    void revokeLogin(std::int64_t loginId);
    // Whether the login started, or its owner answered a "verifyOwner" code, less than
    // ownerProofLifetime ago. Refreshing the tokens does not count: they stay in one login.
    bool ownerRecentlyProven(std::int64_t loginId);
    void noteOwnerProven(std::int64_t loginId);

private:
    TokenPair newPair(TokenPairHashes& hashes) const;

    TokenStore& store_;
    const Clock& clock_;
};

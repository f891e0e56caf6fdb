/*
 * Hands out login tokens and checks them against a store that is given only their SHA-256 hashes.
 * Starting a login and refreshing both build a new pair first, pass its hashes and expiry times to
 * the store and return the plain tokens to the caller. The proof methods compare the clock with a
 * time kept for each login.
 */
#include "account/token_service.h"

#include "account/security_log.h"
#include "crypto/secrets.h"
#include "domain/refusal.h"

TokenPair TokenService::newPair(TokenPairHashes& hashes) const {
    const std::int64_t now = clock_.now();
    TokenPair pair{randomToken(), randomToken(), accessLifetime};
    // The plain tokens leave only in the returned pair; `hashes` carries what goes to the store,
    // with absolute expiry times.
    hashes = {sha256Hex(pair.accessToken), now + accessLifetime, sha256Hex(pair.refreshToken), now + refreshLifetime};
    return pair;
}

TokenPair TokenService::startLogin(std::int64_t userId, const std::string& platform) {
    TokenPairHashes hashes;
    TokenPair pair = newPair(hashes);
    store_.startLogin(userId, platform, hashes, clock_.now());
    return pair;
}

std::optional<TokenOwner> TokenService::owner(const std::string& accessToken) {
    if (accessToken.empty()) {
        return std::nullopt;
    }
    return store_.accessOwner(sha256Hex(accessToken), clock_.now());
}

TokenPair TokenService::refresh(const std::string& refreshToken, const std::string& clientAddress) {
    TokenPairHashes hashes;
    TokenPair pair = newPair(hashes);
    const std::int64_t now = clock_.now();
    std::int64_t userId = 0;
    // The new pair is already made here, but it is returned only on ok and dropped otherwise.
    switch (store_.rotate(sha256Hex(refreshToken), hashes, now, now + previousAccessGrace, userId)) {
    case TokenStore::Rotation::ok:
        return pair;
    case TokenStore::Rotation::expired:
        throw Refusal(401, "登录已过期，请重新登录");
    case TokenStore::Rotation::reused:
        logSecurityEvent("token-reuse", userId, clientAddress);
        throw Refusal(401, "登录凭证已失效，请重新登录");
    case TokenStore::Rotation::unknown:
        break;
    }
    throw Refusal(401, "请登录");
}

void TokenService::revokeLogin(std::int64_t loginId) {
    store_.revokeLogin(loginId);
}

bool TokenService::ownerRecentlyProven(std::int64_t loginId) {
    // At exactly 600 seconds the proof has lapsed.
    return clock_.now() - store_.ownerProvenAt(loginId) < ownerProofLifetime;
}

void TokenService::noteOwnerProven(std::int64_t loginId) {
    store_.setOwnerProvenAt(loginId, clock_.now());
}

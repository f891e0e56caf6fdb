#pragma once

#include "domain/quotas.h"
#include "store/database.h"

#include "store/soci_includes.h"

#include <string>

// The rows one key (a user, an account) holds, counted up to `cap` by the statement `text`, which
// binds the key as :k and the cap as :n, so that a key far above its quota costs no more than one
// at it.
template <const char* text>
struct CappedCount {
    explicit CappedCount(soci::session& sql)
        : statement((sql.prepare << text, soci::use(key), soci::use(cap), soci::into(count))) {}
    long long key = 0;
    long long cap = 0;
    long long count = 0;
    soci::statement statement;
};

// Within the transaction of an add: throws quotaReached when `key` holds `limit` rows or more as
// the statement `text` counts them (see CappedCount). The key's lock is held to the end of the
// transaction, so that two adds on PostgreSQL cannot both pass the count. noQuota counts nothing.
template <const char* text>
void checkQuota(Session& session, Quota quota, std::int64_t limit, std::int64_t key) {
    if (limit == noQuota) {
        return;
    }
    session.lockForTransaction(LockKind::quotas, std::to_string(static_cast<int>(quota)) + ":" + std::to_string(key));
    auto& count = session.prepared<CappedCount<text>>();
    count.key = key;
    count.cap = limit;
    session.fetchOne(count.statement);
    if (count.count >= limit) {
        throw quotaReached(quota, limit);
    }
}

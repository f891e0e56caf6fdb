#pragma once

#include "domain/refusal.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// One of the quotas that bound what one user keeps, so that no user's data makes the shared jobs
// or the requests that read it unbounded.
enum class Quota {
    accountsPerUser,
    assetsPerAccount,
    transfersPerAccount,
    tagsPerUser,
    idsPerRequest,  // the ids one accounts/del or transfer/del names
};

// The quotas' values, each a server option (--quota-*, README). A quota bounds additions only:
// rows kept from before it was lowered stay, and so does everything done with them.
struct Quotas {
    std::int64_t accountsPerUser = 200;
    std::int64_t assetsPerAccount = 5000;
    std::int64_t transfersPerAccount = 100000;
    std::int64_t tagsPerUser = 500;
    std::int64_t idsPerRequest = 1000;

    std::int64_t of(Quota quota) const;
};

// No bound: what the stores' adds default to for rows the server makes itself (the demo user).
constexpr std::int64_t noQuota = std::numeric_limits<std::int64_t>::max();

// Refusal 400 of an addition beyond `quota`, whose value is `limit`, naming it:
// "已达每位用户的账户数量上限（200）".
Refusal quotaReached(Quota quota, std::int64_t limit);
// Throws Refusal 400 when a request's list of `length` items is longer than `quota` allows,
// naming it: "超出单次请求的编号数量上限（1000）".
void checkListLength(std::size_t length, Quota quota, const Quotas& quotas);

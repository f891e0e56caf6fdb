/*
 * Turns a quota into its configured value and into the Chinese phrase that names it, and joins the
 * two in the refusal messages. quotaReached only returns the refusal, leaving the throw to its
 * caller, while checkListLength throws by itself.
 */
#include "domain/quotas.h"

#include <string>

namespace {

std::string quotaName(Quota quota) {
    switch (quota) {
    case Quota::accountsPerUser:
        return "每位用户的账户数量上限";
    case Quota::assetsPerAccount:
        return "每个账户的资产数量上限";
    case Quota::transfersPerAccount:
        return "每个账户的转账记录数量上限";
    case Quota::tagsPerUser:
        return "每位用户的标签数量上限";
    case Quota::idsPerRequest:
        // The last quota is answered after the switch, so every path returns a value.
        break;
    }
    return "单次请求的编号数量上限";
}

std::string named(Quota quota, std::int64_t limit) {
    return quotaName(quota) + "（" + std::to_string(limit) + "）";
}

} // namespace

std::int64_t Quotas::of(Quota quota) const {
    switch (quota) {
    case Quota::accountsPerUser:
        return accountsPerUser;
    case Quota::assetsPerAccount:
        return assetsPerAccount;
    case Quota::transfersPerAccount:
        return transfersPerAccount;
    case Quota::tagsPerUser:
        return tagsPerUser;
    case Quota::idsPerRequest:
        break;
    }
    return idsPerRequest;
}

Refusal quotaReached(Quota quota, std::int64_t limit) {
    return Refusal(400, "已达" + named(quota, limit));
}

void checkListLength(std::size_t length, Quota quota, const Quotas& quotas) {
    const std::int64_t limit = quotas.of(quota);
    // A list exactly at the limit passes: with 1000, 1000 items are accepted and 1001 refused.
    if (length > static_cast<std::size_t>(limit)) {
        throw Refusal(400, "超出" + named(quota, limit));
    }
}

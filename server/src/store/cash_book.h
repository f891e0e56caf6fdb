#pragma once

#include "domain/money.h"
#include "store/asset_store.h"

#include <cstdint>
#include <string>

class Session;

// The other asset that holds an account's cash in one currency: the oldest of its other assets
// with this name in that currency.
inline constexpr char cashName[] = "现金";

bool isCash(const AssetFields& fields);

// What `num` at `price` is worth, to the decimals amounts are kept with: a quantity and a price of
// three decimals each would otherwise give six, which no typed amount has.
Money heldValue(Money num, Money price);

// An account's holding of an asset growing by `num` units (negative: shrinking) at `price`,
// because the asset was added, deleted or its quantity changed; `mark` names it on a transfer.
struct ValueChange {
    std::int64_t accountId = 0;
    std::string currency;
    Money num;
    Money price;
    std::string mark;
};

// Within an open transaction: balances `change` as `funding` says, so that recording what the
// user already owned, or paying for it from the account's cash, makes no profit. Its amount is
// only computed then, so that figures too large to compute stay storable with nothing to balance.
// `cash` takes the amount from the account's cash in that currency (making the cash asset when money comes back to
// an account without one) and throws Refusal 400 when the cash is short; `transfer` records a
// transfer in of a growth, or out of a shrinking, dated `now`. `subject` is the asset that
// changed: cash cannot be paid from cash.
void balance(Session& session, std::int64_t userId, const AssetFields& subject, const ValueChange& change,
             Funding funding, std::int64_t now, std::int64_t transferQuota);

// Within an open transaction: the cash asset a new account opens with, worth its opening amount.
void openCash(Session& session, std::int64_t userId, std::int64_t accountId, const std::string& currency,
              Money amount, std::int64_t now);

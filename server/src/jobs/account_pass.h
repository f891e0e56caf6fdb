#pragma once

#include "jobs/job.h"

#include <cstdint>
#include <functional>

class AccountBooks;
class AccountFigures;
class AccountStore;
struct Account;

// The pass the account jobs make: every account, user by user, each user's books read once
// (AccountFigures::books), so that a run costs one read of each user's rows however many accounts
// they hold. Calls `each(userId, books, account)` for every account until `context` asks to stop.
// An account whose `each` throws std::overflow_error (figures too large to compute, which its
// owner sees on it as "账户金额过大，无法计算") is skipped and the run still succeeds: `result`
// counts the skipped and names the first of them. An account whose `each` throws anything
// else, or whose user's books cannot be read, is a failure of `result`.
void passEveryAccount(const AccountStore& accounts, const AccountFigures& figures, const JobContext& context,
                      JobResult& result,
                      const std::function<void(std::int64_t, const AccountBooks&, const Account&)>& each);

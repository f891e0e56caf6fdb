#pragma once

#include "jobs/job.h"

#include <mutex>

class AccountFigures;
class AccountStore;
class AccountTotalStore;
class Clock;

// Recomputes every account's net assets in its own currency from its assets' current prices and
// stores them all in one transaction (AccountTotalStore). It runs at the end of each run of a price job, on that run's
// thread, so that it sees the prices the run wrote; and as a job of its own, started from the
// console, for changes that came another way.
class AccountTotalJob {
public:
    static constexpr const char* name = "account-totals";

    AccountTotalJob(const AccountStore& accounts, const AccountFigures& figures, AccountTotalStore& totals,
                    const Clock& clock)
        : accounts_(accounts), figures_(figures), totals_(totals), clock_(clock) {}

    // Daily at 09:10, after the day's exchange rates (09:00), which change the totals of accounts
    // in one currency holding assets in another.
    Job job();
    // `prices` with a run of this after each of its runs, a failed one's included: it may have
    // written some prices. The totals' failures are added to the run's result.
    Job after(Job prices);
    // items: the accounts done. An account whose figures are too large is skipped, named in the
    // note (passEveryAccount); one that fails otherwise is a failure, and the others are still
    // done.
    JobResult run(const JobContext& context);

private:
    const AccountStore& accounts_;
    const AccountFigures& figures_;
    AccountTotalStore& totals_;
    const Clock& clock_;
    // One run at a time in this instance, so that one that read older prices never stores its
    // totals over those of one that read newer ones.
    std::mutex running_;
};

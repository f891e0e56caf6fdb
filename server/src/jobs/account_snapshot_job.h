#pragma once

#include "jobs/job.h"

#include <cstdint>
#include <map>
#include <string>

class AccountBooks;
class AccountFigures;
class AccountStore;
class Clock;
class FxRateStore;
class Money;
class SnapshotStore;
struct Account;
struct AccountSnapshot;

// Takes every account's weekly snapshot: its net assets in its own currency at the latest FX
// rates, and the cash moved in and out that was recorded since its snapshot before today's (for
// its first: the opening and every transfer so far). The snapshot is stored under the server's
// local date of the time the run stands for (a retry's is the failed run's); an account that
// has its snapshot for that date already keeps it, so a rerun neither books a week twice nor
// counts a transfer twice. A run's snapshots are stored together in one transaction.
class AccountSnapshotJob {
public:
    static constexpr const char* name = "account-snapshots";

    AccountSnapshotJob(const AccountStore& accounts, const AccountFigures& figures, const FxRateStore& fxRates,
                       SnapshotStore& snapshots, const Clock& clock)
        : accounts_(accounts), figures_(figures), fxRates_(fxRates), snapshots_(snapshots), clock_(clock) {}

    // Saturdays at 06:00, after the week's last price updates.
    Job job();
    // items: the accounts snapshotted. An account whose figures do not fit is skipped, named in
    // the note (passEveryAccount); one that fails otherwise is a failure, and the others are
    // still done.
    JobResult run(const JobContext& context);

private:
    AccountSnapshot take(const AccountBooks& books, const Account& account, const std::string& today,
                         std::int64_t now, const std::map<std::string, Money>& rates) const;

    const AccountStore& accounts_;
    const AccountFigures& figures_;
    const FxRateStore& fxRates_;
    SnapshotStore& snapshots_;
    const Clock& clock_;
};

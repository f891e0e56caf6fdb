#include "jobs/account_snapshot_job.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "domain/performance.h"
#include "jobs/account_pass.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/fx_rate_store.h"
#include "store/snapshot_store.h"
#include "store/transfer_store.h"

#include <limits>
#include <vector>

namespace {

// Flows are kept in cents, as the net assets are shown.
constexpr int flowDecimals = 2;

} // namespace

Job AccountSnapshotJob::job() {
    return Job{name, Schedule::weekly(std::chrono::Saturday, 6, 0),
               [this](const JobContext& context) { return run(context); }};
}

JobResult AccountSnapshotJob::run(const JobContext& context) {
    const std::int64_t now = clock_.now();
    // A retry keeps the date of the run it retries, so that a week is not booked under two dates.
    const std::string today = isoDate(localDate(context.time));
    const std::map<std::string, Money> rates = fxRates_.latest();
    JobResult result;
    // Every snapshot is taken first and all are stored in one transaction, so that a run that
    // dies half-way leaves no week with some accounts' snapshots and not others'.
    std::vector<OwnedSnapshot> taken;
    passEveryAccount(accounts_, figures_, context, result,
                     [&](std::int64_t userId, const AccountBooks& books, const Account& account) {
                         taken.push_back({userId, take(books, account, today, now, rates)});
                     });
    snapshots_.putAll(taken, now);
    result.items = static_cast<std::int64_t>(taken.size());
    return result;
}

AccountSnapshot AccountSnapshotJob::take(const AccountBooks& books, const Account& account, const std::string& today,
                                         std::int64_t now, const std::map<std::string, Money>& rates) const {
    const std::string& currency = account.fields.initCurrency;
    const Money netAssets = *Money::parse(books.totals({account}, currency).jzc);
    const std::optional<std::int64_t> previous = snapshots_.takenBefore(account.id, today);
    std::vector<CurrencyAmount> in;
    std::vector<CurrencyAmount> out;
    if (!previous) {
        // The opening is the first money in; one below zero (a debt) is money out.
        const Money opening = account.fields.initAmount;
        (opening.isNegative() ? out : in).push_back({opening.isNegative() ? -opening : opening, currency});
    }
    // From the second the previous snapshot was taken until before this one's: a transfer recorded
    // in this very second may come after the read, so the next snapshot counts it.
    const std::int64_t from = previous.value_or(std::numeric_limits<std::int64_t>::min());
    for (const TransferFlow& transfer : books.transfers(account.id)) {
        if (transfer.recordedAt >= from && transfer.recordedAt < now) {
            (transfer.changeType == 1 ? in : out).push_back({transfer.amount, transfer.currency});
        }
    }
    return AccountSnapshot{account.id,
                           today,
                           currency,
                           netAssets,
                           sumIn(in, rates, currency).rounded(flowDecimals),
                           sumIn(out, rates, currency).rounded(flowDecimals)};
}

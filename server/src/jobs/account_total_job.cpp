/*
 * Values accounts in their own currency and hands the whole set to the total store in one call. A
 * run started through job() and one chained behind a price job by after() both go through run(),
 * where a mutex makes them take turns. In the chained case the outcome is folded into the price
 * job's own result, so one record covers both.
 */
#include "jobs/account_total_job.h"

#include "domain/clock.h"
#include "jobs/account_pass.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"

namespace {

void addReason(std::string& text, const std::string& reason) {
    text += (text.empty() ? "" : "; ") + reason;
}

} // namespace

Job AccountTotalJob::job() {
    return Job{name, Schedule::daily(9, 10), [this](const JobContext& context) { return run(context); }};
}

Job AccountTotalJob::after(Job prices) {
    // The old function is moved into the capture before the new lambda is assigned over it, so the
    // wrapper can still call it. The lambda also holds `this`, so this object must outlive the
    // returned job.
    prices.run = [this, fetch = std::move(prices.run)](const JobContext& context) {
        JobResult result = fetch(context);
        try {
            const JobResult totals = run(context);
            result.failures += totals.failures;
            if (!totals.error.empty()) {
                addReason(result.error, "totals: " + totals.error);
            }
            result.skipped += totals.skipped;
            if (!totals.skippedNote.empty()) {
                addReason(result.skippedNote, "totals: " + totals.skippedNote);
            }
        } catch (const std::exception& error) {
            // The price run's own result must survive a throw from the totals, so the exception
            // becomes one more reason; a non-empty error alone makes ok() false.
            addReason(result.error, std::string("totals: ") + error.what());
        }
        return result;
    };
    return prices;
}

JobResult AccountTotalJob::run(const JobContext& context) {
    // Taken before the first read, not just around putAll, so that a waiting run computes from
    // what is stored once its turn comes.
    const std::lock_guard lock(running_);
    JobResult result;
    // Every total is computed first and all are stored in one transaction, so that a run that
    // dies half-way leaves every stored total as it was.
    std::vector<AccountTotal> computed;
    passEveryAccount(accounts_, figures_, context, result,
                     [&](std::int64_t, const AccountBooks& books, const Account& account) {
                         const std::string& currency = account.fields.initCurrency;
                         const Money netAssets = *Money::parse(books.totals({account}, currency).jzc);
                         computed.push_back({account.id, {currency, netAssets, clock_.now()}});
                     });
    totals_.putAll(computed);
    result.items = static_cast<std::int64_t>(computed.size());
    return result;
}

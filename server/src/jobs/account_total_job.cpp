#include "jobs/account_total_job.h"

#include "domain/clock.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"

#include <stdexcept>

namespace {

// The reasons of this many failed accounts are kept in a run's result; the rest are counted.
constexpr std::int64_t reasonsKept = 3;

void addReason(std::string& error, const std::string& reason) {
    error += (error.empty() ? "" : "; ") + reason;
}

} // namespace

Job AccountTotalJob::job() {
    return Job{name, Schedule::daily(9, 10), [this](const JobContext& context) { return run(context); }};
}

Job AccountTotalJob::after(Job prices) {
    prices.run = [this, fetch = std::move(prices.run)](const JobContext& context) {
        JobResult result = fetch(context);
        try {
            const JobResult totals = run(context);
            result.failures += totals.failures;
            if (!totals.error.empty()) {
                addReason(result.error, "totals: " + totals.error);
            }
        } catch (const std::exception& error) {
            addReason(result.error, std::string("totals: ") + error.what());
        }
        return result;
    };
    return prices;
}

JobResult AccountTotalJob::run(const JobContext& context) {
    const std::lock_guard lock(running_);
    JobResult result;
    // Every total is computed first and all are stored in one transaction, so that a run that
    // dies half-way leaves every stored total as it was.
    std::vector<AccountTotal> computed;
    for (const OwnedAccountRow& row : accounts_.everyAccount()) {
        if (context.stop.stop_requested()) {
            addReason(result.error, "stopped at shutdown");
            break;
        }
        const Account& account = row.account;
        const std::string& currency = account.fields.initCurrency;
        // One account's failure (figures too large, or the account deleted since the list was
        // read) leaves the others to be done; the run fails and is retried.
        try {
            const Money netAssets = *Money::parse(figures_.totals(row.userId, {account}, currency).jzc);
            computed.push_back({account.id, {currency, netAssets, clock_.now()}});
        } catch (const std::exception& error) {
            const bool tooLarge = dynamic_cast<const std::overflow_error*>(&error) != nullptr;
            if (++result.failures <= reasonsKept) {
                addReason(result.error, "account " + std::to_string(account.id) + ": " +
                                            (tooLarge ? std::string("figures too large") : error.what()));
            }
        }
    }
    totals_.putAll(computed);
    result.items = static_cast<std::int64_t>(computed.size());
    return result;
}

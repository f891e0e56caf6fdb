/*
 * Derives two cutoffs from one clock reading, the second 172,800 seconds ago and yesterday's local
 * date, and passes both to the record store, whose returned count becomes the run's items.
 */
#include "jobs/limits_prune_job.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "store/limit_records.h"

namespace {

constexpr std::int64_t kept = 2 * 24 * 3600;

} // namespace

Job LimitsPruneJob::job() {
    return Job{name, Schedule::daily(3, 30), [this](const JobContext& context) { return run(context); }};
}

JobResult LimitsPruneJob::run(const JobContext&) {
    const std::int64_t now = clock_.now();
    const std::string yesterday = isoDate(localDate(now) - std::chrono::days{1});
    return JobResult{records_.prune(now - kept, yesterday)};
}

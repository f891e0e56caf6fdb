#pragma once

#include "jobs/job.h"

#include <mutex>

class Clock;
class IndexPriceStore;
class IndexStore;
class StrategyStore;

// Runs every registered strategy on the stored closes and stores what the strategy screens show,
// so that no request computes one. It runs at the end of each run of the index price job, on that
// run's thread, so that it always sees what the run stored; and as a job of its own, daily and
// when started from the console, for changes that came another way (an import).
class StrategyJob {
public:
    static constexpr const char* name = "strategies";

    StrategyJob(const IndexStore& indices, const IndexPriceStore& prices, StrategyStore& results, const Clock& clock)
        : indices_(indices), prices_(prices), results_(results), clock_(clock) {}

    // Daily on trading days at 16:00, half an hour after the price job's scheduled run.
    Job job();
    // `prices` with a run of the strategies after each of its runs, a failed one's included: it
    // may have stored some closes.
    Job after(Job prices);
    JobResult run(const JobContext& context);

private:
    const IndexStore& indices_;
    const IndexPriceStore& prices_;
    StrategyStore& results_;
    const Clock& clock_;
    // One run at a time in this instance, so that a run that read older closes never stores its
    // results over those of a run that read newer ones.
    std::mutex running_;
};

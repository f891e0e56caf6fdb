#pragma once

#include "jobs/job.h"

class Clock;
class FxRateStore;
class MarketClient;

// Keeps the day's exchange rates into CNY: fetches the latest USD/CNY and HKD/CNY quotes from the
// market-data service and stores them under today's date, replacing those of an earlier run on
// the same day. A rate the service does not give, or gives unreadable, is left as it was and
// fails the run, which is then retried.
class FxRateJob {
public:
    static constexpr const char* name = "fx-rates";

    FxRateJob(FxRateStore& rates, MarketClient& market, const Clock& clock)
        : rates_(rates), market_(market), clock_(clock) {}

    // Daily at 09:00, once the offshore market is busy again, and at start-up.
    Job job();
    JobResult run(const JobContext& context);

private:
    FxRateStore& rates_;
    MarketClient& market_;
    const Clock& clock_;
};

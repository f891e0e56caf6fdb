#pragma once

#include "jobs/job.h"

class Clock;
class LimitRecords;

// Takes away what the abuse limits keep past every window they count in: attempts, password
// failures and spent SMS codes older than two days (the longest window is a day), and the daily
// counters of the days before yesterday.
class LimitsPruneJob {
public:
    static constexpr const char* name = "limits-prune";

    LimitsPruneJob(LimitRecords& records, const Clock& clock) : records_(records), clock_(clock) {}

    // Daily at 03:30, when hardly anyone logs in.
    Job job();
    // items: the rows taken away.
    JobResult run(const JobContext& context);

private:
    LimitRecords& records_;
    const Clock& clock_;
};

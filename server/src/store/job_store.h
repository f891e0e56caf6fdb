#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// Where a job stands across every server instance sharing the database.
struct JobState {
    std::int64_t doneSlot = 0;  // the latest scheduled time whose run has ended, 0 when none
    std::int64_t retryAt = 0;   // when a failed run is to be retried, 0 when none is
    std::int64_t retryFor = 0;  // the time the failed run stood for (JobContext::time)
    int failedRetries = 0;      // retries of that failure that failed too
};

// What a run asks the lease for.
struct RunClaim {
    std::string trigger;     // "schedule", "retry", "startup" or "manual", kept with the run
    std::int64_t slot = 0;   // for "schedule": the scheduled time it runs for, still undone
    bool retryOnly = false;  // for "retry": only while a retry is due
};

// How a run ended.
struct RunEnd {
    bool ok = true;
    std::int64_t items = 0;
    std::int64_t failures = 0;
    std::string error;
    std::int64_t retryAt = 0;  // 0: no retry
    std::int64_t retryFor = 0;
    int failedRetries = 0;
    std::int64_t skipped = 0;
    std::string skippedNote;
};

// One run as kept in job_runs. `result` is "running", "ok", "failed" or "abandoned" (its holder
// stopped extending the lease and another instance took the job over).
struct JobRunRecord {
    std::int64_t id = 0;
    std::string job;
    std::string trigger;
    std::string holder;
    std::int64_t startedAt = 0;
    std::int64_t endedAt = 0;  // 0 while running
    std::string result;
    std::int64_t items = 0;
    std::int64_t failures = 0;
    std::string error;
    std::int64_t skipped = 0;
    std::string skippedNote;
};

// The job lease (job_leases: one row per job) and the record of runs (job_runs). A lease is held
// by one scheduler until it expires or is released, so that several instances on one database run
// each job once; a holder extends it while the run goes on, and one that died lets it expire.
class JobStore {
public:
    explicit JobStore(Database& database) : database_(database) {}

    // Makes the lease row of `job` when it has none.
    void addJob(const std::string& job);
    JobState state(const std::string& job);
    // Takes the lease of `job` for `holder` until `expiresAt` when it is free or expired at `now`
    // and the claim's condition holds, and records a run started; returns its id, or nothing
    // when another holder has it or the claim is not due. A run whose holder let the lease expire
    // is marked abandoned. Atomic across instances.
    std::optional<std::int64_t> claim(const std::string& job, const std::string& holder, const RunClaim& claim,
                                      std::int64_t now, std::int64_t expiresAt);
    // Moves the expiry of a lease still held by `holder` for run `runId`; false when it was lost.
    bool extend(const std::string& job, const std::string& holder, std::int64_t runId, std::int64_t expiresAt);
    // Records the end of run `runId` and releases the lease, marking its scheduled time done.
    void finish(const std::string& job, const std::string& holder, std::int64_t runId, std::int64_t now,
                const RunEnd& end);
    // The latest `limit` runs of `job`, newest first.
    std::vector<JobRunRecord> recentRuns(const std::string& job, int limit);

private:
    Database& database_;
};

#pragma once

#include "jobs/job.h"
#include "store/job_store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class Clock;

struct SchedulerSettings {
    // A run's claim on its job lasts this long unless the holder extends it, which it does every
    // third of it: a holder that died gives the job up after at most this.
    std::chrono::seconds lease{60};
    // The longest the scheduler sleeps: another instance may have changed a job meanwhile.
    std::chrono::seconds poll{30};
};

// What the admin console shows of a job.
struct JobStatus {
    std::string name;
    std::string schedule;              // Schedule::describe()
    std::int64_t nextRun = 0;          // the next scheduled time
    bool runningHere = false;          // a run of it is in progress in this instance
    bool queued = false;               // a start by hand waits for the run in progress to end
    std::optional<JobRunRecord> lastRun;
};

// Runs the registered jobs at their scheduled times, each run on a thread of its own. A run takes
// the job's lease in the database first, so that of several server instances on one database one
// runs it; the others see its scheduled time done. A scheduled time missed while no instance ran
// is caught up once at the next start. A failed run is retried after its job's delays, for the
// time of the run it retries. A job that also runs at start-up does so in each instance that
// starts: a refresh of its own, beside the schedule.
//
// A start by hand (startSoon) while a run of the job is in progress, here or in another
// instance, is queued once: the job runs again after that run ends, so that what was asked for
// reflects data changed meanwhile. Further starts while one is queued add nothing, and two runs
// of one job never overlap. Behind a run here, the queued run starts as soon as that one ends;
// behind another instance's, at the first pass after its lease is released. The queue is this
// instance's own: it is lost when the server stops.
class Scheduler {
public:
    Scheduler(JobStore& store, const Clock& clock, SchedulerSettings settings = {});
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Registers a job; only before start(). Throws std::invalid_argument for a name taken.
    void add(Job job);
    // Starts the start-up runs, then runs due jobs on a thread of its own until stop().
    void start();
    // Asks running jobs to stop, waits for them and ends the scheduler's thread. Also on destruction.
    void stop();

    std::vector<JobStatus> list();
    // Starts a run of `name` now, beside its schedule. False when no job has that name or a run
    // of it holds the lease, here or in another instance.
    bool trigger(const std::string& name);

    enum class ManualStart { noSuchJob, started, queued, alreadyQueued };
    // Starts a run of `name` now, or queues one for when the run holding the lease ends.
    ManualStart startSoon(const std::string& name);

    // One pass: extends the leases of runs in progress and starts every run that is due. The
    // scheduler's thread calls it; tests call it to step a scheduler they did not start.
    void tick();
    // Waits until no run started here is in progress.
    void waitIdle();

    // This instance's name in the leases it holds.
    const std::string& holder() const { return holder_; }

private:
    struct Entry;

    Entry* find(const std::string& name);
    // Claims the lease of `entry` and starts the run for `time` (JobContext::time), after
    // `failedRetries` failed retries when it is one; false when the claim was refused. Called
    // with mutex_ held.
    bool startRun(Entry& entry, const RunClaim& claim, std::int64_t time, int failedRetries = 0);
    void runJob(Entry& entry, std::int64_t runId, const JobContext& context, int failedRetries);
    // Joins runs that ended and extends the leases of those still going. Called with mutex_ held.
    void tend(std::int64_t now);
    // A run here ended while a start by hand waits for it: the loop should pass at once.
    bool queuedStartFreed() const;
    // When the loop should next look, at most poll from now.
    std::int64_t nextWake(std::int64_t now);
    void loop(std::stop_token stop);

    JobStore& store_;
    const Clock& clock_;
    const SchedulerSettings settings_;
    const std::string holder_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<std::unique_ptr<Entry>> jobs_;
    std::stop_source stopRuns_;
    std::jthread loop_;  // last: stopped and joined before the rest goes
};

#include "jobs/scheduler.h"

#include "domain/clock.h"
#include "domain/log_text.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <stdexcept>

namespace {

// "HOST:PID:RANDOM": unique among instances, and readable in the runs table.
std::string makeHolder() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    return std::string(host) + ":" + std::to_string(::getpid()) + ":" + suffix;
}

// One whole line at a time, so that lines of parallel runs do not mix.
void logLine(const std::string& line) {
    std::cerr << (line + "\n") << std::flush;
}

} // namespace

struct Scheduler::Entry {
    explicit Entry(Job j) : job(std::move(j)) {}

    const Job job;
    // The run in progress here: its id (0 when none), its thread, whether it has returned, and
    // when its lease was last extended.
    std::int64_t runId = 0;
    std::thread thread;
    bool finished = false;
    std::int64_t extendedAt = 0;
    // A start by hand waits for the lease to be free.
    bool queued = false;
};

Scheduler::Scheduler(JobStore& store, const Clock& clock, SchedulerSettings settings)
    : store_(store), clock_(clock), settings_(settings), holder_(makeHolder()) {}

Scheduler::~Scheduler() {
    stop();
}

void Scheduler::add(Job job) {
    const std::lock_guard lock(mutex_);
    if (find(job.name) != nullptr) {
        throw std::invalid_argument("a job named " + job.name + " is registered already");
    }
    store_.addJob(job.name);
    jobs_.push_back(std::make_unique<Entry>(std::move(job)));
}

Scheduler::Entry* Scheduler::find(const std::string& name) {
    const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& entry) { return entry->job.name == name; });
    return it == jobs_.end() ? nullptr : it->get();
}

void Scheduler::start() {
    try {
        const std::lock_guard lock(mutex_);
        const std::int64_t now = clock_.now();
        for (const auto& entry : jobs_) {
            // A scheduled time due now brings a run anyway; the start-up run would repeat it.
            if (entry->job.runAtStartup &&
                entry->job.schedule.latestAtOrBefore(now) <= store_.state(entry->job.name).doneSlot) {
                startRun(*entry, RunClaim{"startup"}, now);
            }
        }
    } catch (const std::exception& error) {
        // The server serves without it; the loop's passes run what is due once the database answers.
        logLine(std::string("scheduler: no start-up runs: ") + error.what());
    }
    loop_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

void Scheduler::stop() {
    if (loop_.joinable()) {
        loop_.request_stop();
        loop_.join();
    }
    stopRuns_.request_stop();
    waitIdle();
}

void Scheduler::loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            tick();
        } catch (const std::exception& error) {
            // The database may be down for a while; the next pass tries again.
            logLine(std::string("scheduler: ") + error.what());
        }
        std::unique_lock lock(mutex_);
        const std::int64_t now = clock_.now();
        const auto wait = std::chrono::seconds(std::max<std::int64_t>(1, nextWake(now) - now));
        changed_.wait_for(lock, stop, wait, [this] { return queuedStartFreed(); });
    }
}

void Scheduler::tick() {
    const std::lock_guard lock(mutex_);
    const std::int64_t now = clock_.now();
    tend(now);
    for (const auto& entry : jobs_) {
        if (entry->runId != 0) {
            continue;
        }
        if (entry->queued) {
            // Until the lease is free (another instance may hold it) nothing else starts either.
            entry->queued = !startRun(*entry, RunClaim{"manual"}, now);
            continue;
        }
        const JobState state = store_.state(entry->job.name);
        const std::int64_t slot = entry->job.schedule.latestAtOrBefore(now);
        if (slot > state.doneSlot) {
            startRun(*entry, RunClaim{"schedule", slot}, slot);
        } else if (state.retryAt > 0 && state.retryAt <= now) {
            // A lease row from before retries kept their time has none: the retry stands for now.
            startRun(*entry, RunClaim{"retry", 0, true}, state.retryFor > 0 ? state.retryFor : now,
                     state.failedRetries);
        }
    }
}

bool Scheduler::trigger(const std::string& name) {
    const std::lock_guard lock(mutex_);
    tend(clock_.now());
    Entry* entry = find(name);
    return entry != nullptr && entry->runId == 0 && startRun(*entry, RunClaim{"manual"}, clock_.now());
}

Scheduler::ManualStart Scheduler::startSoon(const std::string& name) {
    {
        const std::lock_guard lock(mutex_);
        tend(clock_.now());
        Entry* entry = find(name);
        if (entry == nullptr) {
            return ManualStart::noSuchJob;
        }
        if (entry->queued) {
            return ManualStart::alreadyQueued;
        }
        if (entry->runId == 0 && startRun(*entry, RunClaim{"manual"}, clock_.now())) {
            return ManualStart::started;
        }
        entry->queued = true;
    }
    changed_.notify_all();
    return ManualStart::queued;
}

bool Scheduler::startRun(Entry& entry, const RunClaim& claim, std::int64_t time, int failedRetries) {
    const std::int64_t now = clock_.now();
    const auto runId = store_.claim(entry.job.name, holder_, claim, now, now + settings_.lease.count());
    if (!runId) {
        return false;
    }
    entry.runId = *runId;
    entry.finished = false;
    entry.extendedAt = now;
    entry.thread = std::thread([this, &entry, id = *runId, trigger = claim.trigger, time, failedRetries] {
        runJob(entry, id, JobContext{trigger, stopRuns_.get_token(), time}, failedRetries);
    });
    return true;
}

void Scheduler::runJob(Entry& entry, std::int64_t runId, const JobContext& context, int failedRetries) {
    const std::string name = "job " + entry.job.name + ": run " + std::to_string(runId);
    logLine(name + " started (" + context.trigger + ")");
    JobResult result;
    try {
        result = entry.job.run(context);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    // The texts carry what users typed (a security id, say): kept to one line each in the log
    // and in job_runs, so that none can forge a line.
    result.error = escapedLogText(result.error);
    result.skippedNote = escapedLogText(result.skippedNote);
    const std::int64_t now = clock_.now();
    const bool ok = result.ok();
    RunEnd end;
    end.ok = ok;
    end.items = result.items;
    end.failures = result.failures;
    end.error = result.error;
    end.skipped = result.skipped;
    end.skippedNote = result.skippedNote;
    if (!ok) {
        end.failedRetries = context.trigger == "retry" ? failedRetries + 1 : 0;
        end.retryAt = retryTime(entry.job.schedule, entry.job.retryAfter, end.failedRetries, now);
        end.retryFor = context.time;
    }
    try {
        store_.finish(entry.job.name, holder_, runId, now, end);
    } catch (const std::exception& error) {
        // The lease then expires and another pass or instance runs the job again.
        logLine(name + ": its end could not be recorded: " + error.what());
    }
    const std::string skipped =
        result.skipped > 0 ? ", " + std::to_string(result.skipped) + " skipped (" + result.skippedNote + ")" : "";
    logLine(name + (ok ? " ok" : " failed") + ": " + std::to_string(result.items) + " items, " +
            std::to_string(result.failures) + " failures" + skipped + (ok ? "" : "; " + result.error));
    {
        const std::lock_guard lock(mutex_);
        entry.finished = true;
    }
    changed_.notify_all();
}

void Scheduler::tend(std::int64_t now) {
    for (const auto& entry : jobs_) {
        if (entry->runId == 0) {
            continue;
        }
        if (entry->finished) {
            entry->thread.join();
            entry->runId = 0;
            entry->finished = false;
        } else if (now - entry->extendedAt >= settings_.lease.count() / 3) {
            if (!store_.extend(entry->job.name, holder_, entry->runId, now + settings_.lease.count())) {
                logLine("job " + entry->job.name + ": run " + std::to_string(entry->runId) +
                        " lost its lease to another instance");
            }
            entry->extendedAt = now;
        }
    }
}

bool Scheduler::queuedStartFreed() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const auto& entry) { return entry->queued && entry->finished; });
}

std::int64_t Scheduler::nextWake(std::int64_t now) {
    std::int64_t wake = now + settings_.poll.count();
    for (const auto& entry : jobs_) {
        wake = std::min(wake, entry->job.schedule.firstAfter(now));
        if (entry->runId != 0) {
            wake = std::min(wake, entry->extendedAt + settings_.lease.count() / 3);
        }
    }
    return wake;
}

void Scheduler::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
        return std::all_of(jobs_.begin(), jobs_.end(),
                           [](const auto& entry) { return entry->runId == 0 || entry->finished; });
    });
    tend(clock_.now());
}

std::vector<JobStatus> Scheduler::list() {
    std::vector<JobStatus> jobs;
    {
        const std::lock_guard lock(mutex_);
        const std::int64_t now = clock_.now();
        for (const auto& entry : jobs_) {
            jobs.push_back({entry->job.name, entry->job.schedule.describe(), entry->job.schedule.firstAfter(now),
                            entry->runId != 0 && !entry->finished, entry->queued, std::nullopt});
        }
    }
    // Read without the lock, so that a slow database does not hold up the runs' ends.
    for (JobStatus& status : jobs) {
        const auto runs = store_.recentRuns(status.name, 1);
        if (!runs.empty()) {
            status.lastRun = runs.front();
        }
    }
    return jobs;
}

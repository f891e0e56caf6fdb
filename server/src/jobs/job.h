#pragma once

#include "jobs/schedule.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>

// Why a run started: its scheduled time came ("schedule"), a failed run's retry was due
// ("retry"), the server started ("startup") or someone started it by hand ("manual").
struct JobContext {
    std::string trigger;
    std::stop_token stop;  // asked when the server shuts down; a long run returns soon after
    // The time the run stands for, in seconds since 1970: its scheduled time, the start of a run
    // by hand or at start-up, and for a retry the time of the run it retries.
    std::int64_t time = 0;
};

// What a run did. It failed when `failures` is above 0 or `error` says why.
struct JobResult {
    JobResult() = default;
    JobResult(std::int64_t handled, std::int64_t failed = 0, std::string reason = {})
        : items(handled), failures(failed), error(std::move(reason)) {}

    std::int64_t items = 0;     // things handled: securities fetched, accounts booked, …
    std::int64_t failures = 0;  // things that could not be handled and wait for the retry
    std::string error;          // the first failures' reasons, or why the run as a whole failed
    // Things left out that a retry would not mend (an id the market-data service refuses, an
    // account too large to compute); they do not fail the run. `skippedNote` names the first of them.
    std::int64_t skipped = 0;
    std::string skippedNote;

    bool ok() const { return failures == 0 && error.empty(); }
};

// Leaves `what` out of the run for good: counted in `result`, and the first ten named with `why`.
inline void noteSkipped(JobResult& result, const std::string& what, const std::string& why) {
    constexpr std::int64_t named = 10;
    if (++result.skipped <= named) {
        result.skippedNote += (result.skippedNote.empty() ? "" : ", ") + what + " " + why;
    }
}

// A job: a name, a schedule in server local time, and a function. A run that throws has failed
// with the exception's text.
struct Job {
    std::string name;
    Schedule schedule;
    std::function<JobResult(const JobContext&)> run;
    // A failed run is tried again this long after it ended, a failed retry twice as long after,
    // and every later one four times as long after, until a run succeeds; never at or past the
    // next scheduled run, which does the work anyway (retryTime() in schedule.h).
    std::chrono::seconds retryAfter{15 * 60};
    // Also run when the server starts, unless a scheduled run is due then anyway.
    bool runAtStartup = false;
};

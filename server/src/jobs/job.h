#pragma once

#include "jobs/schedule.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

// Why a run started: its scheduled time came ("schedule"), a failed run's retry was due
// ("retry"), the server started ("startup") or someone started it by hand ("manual").
struct JobContext {
    std::string trigger;
    std::stop_token stop;  // asked when the server shuts down; a long run returns soon after
};

// What a run did. It failed when `failures` is above 0 or `error` says why.
struct JobResult {
    std::int64_t items = 0;     // things handled: securities fetched, accounts booked, …
    std::int64_t failures = 0;  // things that could not be handled and wait for the retry
    std::string error;          // the first failures' reasons, or why the run as a whole failed
    std::string note;           // what a run that succeeded left out, such as accounts it skipped

    bool ok() const { return failures == 0 && error.empty(); }
};

// A job: a name, a schedule in server local time, and a function. A run that throws has failed
// with the exception's text.
struct Job {
    std::string name;
    Schedule schedule;
    std::function<JobResult(const JobContext&)> run;
    // A failed run is tried again this long after it ended, until a run succeeds.
    std::chrono::seconds retryAfter{15 * 60};
    // Also run when the server starts, unless a scheduled run is due then anyway.
    bool runAtStartup = false;
};

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// When a job runs: at one local wall-clock time (the server's time zone) every day, every trading
// day of the A-share market, or on a stretch of weekdays (one day a week, Monday to Friday, …).
// Times are seconds since 1970.
class Schedule {
public:
    static Schedule daily(int hour, int minute);
    static Schedule onTradingDays(int hour, int minute);
    static Schedule weekly(std::chrono::weekday day, int hour, int minute);
    // Every day from `first` on to `last`, going forward through the week: (Tuesday, Saturday)
    // runs Tuesday to Saturday, (Saturday, Monday) on the weekend and Monday.
    static Schedule onWeekdays(std::chrono::weekday first, std::chrono::weekday last, int hour, int minute);

    // The latest run time at or before `time`.
    std::int64_t latestAtOrBefore(std::int64_t time) const;
    // The first run time after `time`.
    std::int64_t firstAfter(std::int64_t time) const;
    // For the admin console: "每个交易日 15:30", "每天 02:00", "每周五 20:00", "每个工作日 16:10",
    // "每周二至周六 05:10".
    std::string describe() const;

private:
    enum class Days { every, trading, weekdays };

    Schedule(Days days, std::chrono::weekday first, std::chrono::weekday last, int hour, int minute);
    bool runsOn(std::chrono::sys_days day) const;
    std::int64_t runTimeOn(std::chrono::sys_days day) const;

    Days days_;
    std::chrono::weekday first_;
    std::chrono::weekday last_;
    int hour_;
    int minute_;
};

// When a run of a job on `schedule` that failed at `failedAt` is tried again: `firstDelay` after it
// when it was not itself a retry, twice that after the first failed retry, four times that after
// every later one. 0 (no retry) when that time is not before the schedule's next run, which does
// the work anyway. `failedRetries` counts the failed retries before this run and this one if it
// was a retry.
std::int64_t retryTime(const Schedule& schedule, std::chrono::seconds firstDelay, int failedRetries,
                       std::int64_t failedAt);

/*
 * Works out when a job runs, in the server's local time zone. The factory functions reduce each
 * kind of schedule to a day rule, a weekday stretch and a time of day; runsOn() tests a date
 * against the rule and runTimeOn() turns it into seconds since 1970. latestAtOrBefore() and
 * firstAfter() walk day by day from the local date using those two, and retryTime() uses
 * firstAfter() to keep a retry clear of the next scheduled run.
 */
#include "jobs/schedule.h"

#include "jobs/trading_calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

using namespace std::chrono;

// Far more than the longest market closure; a schedule always runs within it.
constexpr int searchDays = 60;

sys_days localDateOf(std::int64_t time) {
    const std::time_t t = time;
    std::tm local{};
    ::localtime_r(&t, &local);
    return sys_days{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} / day{unsigned(local.tm_mday)}};
}

} // namespace

Schedule::Schedule(Days days, weekday first, weekday last, int hour, int minute)
    : days_(days), first_(first), last_(last), hour_(hour), minute_(minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        throw std::invalid_argument("a schedule's time of day is HH:mm");
    }
}

Schedule Schedule::daily(int hour, int minute) {
    return {Days::every, Monday, Sunday, hour, minute};
}

Schedule Schedule::onTradingDays(int hour, int minute) {
    return {Days::trading, Monday, Friday, hour, minute};
}

Schedule Schedule::weekly(weekday day, int hour, int minute) {
    return {Days::weekdays, day, day, hour, minute};
}

// The stretch may wrap past Sunday. Saturday to Monday spans 2 days, so in runsOn() a Sunday, 1
// day on from Saturday, is inside and a Tuesday, 3 days on, is not.
Schedule Schedule::onWeekdays(weekday first, weekday last, int hour, int minute) {
    return {Days::weekdays, first, last, hour, minute};
}

bool Schedule::runsOn(sys_days day) const {
    switch (days_) {
    case Days::every:
        return true;
    case Days::trading:
        return isAShareTradingDay(day);
    case Days::weekdays:
        // weekday differences count forward modulo 7: the day is within the stretch when it is no
        // further on from its first day than the last one is.
        return weekday{day} - first_ <= last_ - first_;
    }
    return false;
}

// mktime, not a fixed offset, so that a zone with daylight saving time gets the wall-clock time.
std::int64_t Schedule::runTimeOn(sys_days day) const {
    const year_month_day date{day};
    std::tm local{};
    local.tm_year = int(date.year()) - 1900;
    local.tm_mon = int(unsigned(date.month())) - 1;
    local.tm_mday = int(unsigned(date.day()));
    local.tm_hour = hour_;
    local.tm_min = minute_;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The walk starts at today, whose run counts only once its time has come. For a daily 09:10
// schedule, 09:00 gives yesterday's run and 09:10 exactly gives today's.
std::int64_t Schedule::latestAtOrBefore(std::int64_t time) const {
    const sys_days today = localDateOf(time);
    for (int back = 0; back <= searchDays; ++back) {
        const sys_days day = today - days{back};
        if (runsOn(day) && runTimeOn(day) <= time) {
            return runTimeOn(day);
        }
    }
    throw std::logic_error("a schedule without a run in " + std::to_string(searchDays) + " days");
}

// Strictly after, the counterpart of latestAtOrBefore(): asked at 09:10 exactly, a daily 09:10
// schedule gives tomorrow's run, so a run that is due now is never also reported as the next one.
std::int64_t Schedule::firstAfter(std::int64_t time) const {
    const sys_days today = localDateOf(time);
    for (int ahead = 0; ahead <= searchDays; ++ahead) {
        const sys_days day = today + days{ahead};
        if (runsOn(day) && runTimeOn(day) > time) {
            return runTimeOn(day);
        }
    }
    throw std::logic_error("a schedule without a run in " + std::to_string(searchDays) + " days");
}

std::string Schedule::describe() const {
    static const char* const weekdayNames[] = {"日", "一", "二", "三", "四", "五", "六"};
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", hour_, minute_);
    switch (days_) {
    case Days::every:
        return std::string("每天 ") + clock;
    case Days::trading:
        return std::string("每个交易日 ") + clock;
    case Days::weekdays:
        // Monday to Friday has its own wording, so it is tested before the general stretch; a
        // single day comes next, so that it is not written as a range from a day to itself.
        if (first_ == Monday && last_ == Friday) {
            return std::string("每个工作日 ") + clock;
        }
        if (first_ == last_) {
            // c_encoding() numbers Sunday as 0 and Saturday as 6, which is why weekdayNames begins
            // with Sunday.
            return std::string("每周") + weekdayNames[first_.c_encoding()] + " " + clock;
        }
        return std::string("每周") + weekdayNames[first_.c_encoding()] + "至周" + weekdayNames[last_.c_encoding()] +
               " " + clock;
    }
    return clock;
}

std::int64_t retryTime(const Schedule& schedule, std::chrono::seconds firstDelay, int failedRetries,
                       std::int64_t failedAt) {
    // The shift doubles the delay per failed retry and stops at 2: a first delay of 900 seconds
    // gives 900, 1,800, then 3,600 from there on. The lower bound keeps a negative count from
    // becoming an invalid shift.
    const std::int64_t delay = firstDelay.count() << std::min(std::max(failedRetries, 0), 2);
    const std::int64_t at = failedAt + delay;
    // 0 means no retry. With a daily 09:00 run, a failure at 08:50 and a 15-minute delay, the
    // retry would fall at 09:05, past the scheduled run, so 0 is returned; one falling at exactly
    // 09:00 is dropped as well.
    return at < schedule.firstAfter(failedAt) ? at : 0;
}

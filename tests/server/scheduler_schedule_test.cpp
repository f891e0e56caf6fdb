// Run times of the job schedules, in a fixed time zone (UTC+8, like the market's), across
// weekends, the A-share holidays and the edges of the run time itself; and what a server started
// just before or just after a run time finds due.

#include "jobs/schedule.h"
#include "jobs/trading_calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;

// The zone belongs to the whole process, so it is set once for the suite and put back afterwards.
// Under it at() and text() undo each other: the tables give local times as text, a Schedule works
// on seconds since 1970, and text() turns its answer back for comparison. Tests written with plain
// TEST do not get this zone and must not depend on local time.
class ScheduleTest : public ::testing::Test {
protected:
    // POSIX zone strings count hours west of Greenwich, so minus eight means UTC+8, and with no
    // summer time named the offset is the same all year. tzset() makes the C library take up the
    // new value.
    static void SetUpTestSuite() {
        // The text is copied because the pointer from getenv() may no longer hold the old value
        // once setenv() has run.
        if (const char* zone = std::getenv("TZ")) {
            savedZone_ = zone;
        }
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }
    static void TearDownTestSuite() {
        // An empty optional means TZ was not set at all, which is not the same as set to an empty
        // text, so it is removed again.
        savedZone_ ? ::setenv("TZ", savedZone_->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

    // "yyyy-MM-dd HH:mm" local time as seconds since 1970.
    static std::int64_t at(const std::string& text) {
        // strptime() fills in only the fields its format names; starting from zero keeps the
        // seconds at 0.
        std::tm local{};
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. A
        // mistyped time fails the test, but the conversion still goes on.
        EXPECT_NE(::strptime(text.c_str(), "%Y-%m-%d %H:%M", &local), nullptr) << text;
        // A negative value lets mktime() find out from the zone whether summer time applies.
        local.tm_isdst = -1;
        return std::mktime(&local);
    }
    static std::string text(std::int64_t time) {
        const std::time_t t = time;
        std::tm local{};
        ::localtime_r(&t, &local);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M %a", &local);
        return buffer;
    }

private:
    static inline std::optional<std::string> savedZone_;
};

// One row for either query: `now` goes through at(), and the answer, put through text(), must
// equal `expected` to the letter.
struct ScheduleCase {
    const char* name;
    Schedule schedule;
    const char* now;
    const char* expected;  // with the weekday, so a wrong day reads as one
};

// Built before SetUpTestSuite() sets the zone, so the tests using them hold only if a Schedule
// applies the zone when asked for a run and not when constructed.
const Schedule workdays = Schedule::onWeekdays(Monday, Friday, 16, 10);
const Schedule tuesdayToSaturday = Schedule::onWeekdays(Tuesday, Saturday, 5, 10);

// firstAfter() is strictly later than the time given: at 15:30 sharp on Friday the 18th the answer
// is Monday the 21st, which keeps a job that has just run from being found again at once.
TEST_F(ScheduleTest, NextRunSkipsWeekendsAndMarketHolidays) {
    const Schedule close = Schedule::onTradingDays(15, 30);
    // The kinds of schedule differ on holidays. Saturday 2026-09-26 leads the weekly job to Friday
    // 2 October, inside the National Day week in which the trading-day schedule stays silent until
    // the 8th. A stretch whose first day comes after its last runs over the week's end: Saturday
    // to Monday, asked on Tuesday the 15th, gives Saturday the 19th, and asked on Sunday the 20th
    // after 06:00, gives Monday the 21st.
    const ScheduleCase cases[] = {
        {"before the time on a trading day", close, "2026-12-18 15:29", "2026-12-18 15:30 Fri"},
        {"at the time: the next day's", close, "2026-12-18 15:30", "2026-12-21 15:30 Mon"},
        {"Friday evening: over the weekend", close, "2026-12-18 16:00", "2026-12-21 15:30 Mon"},
        {"New Year's Day on a Friday", close, "2026-12-31 16:00", "2027-01-04 15:30 Mon"},
        {"the National Day week", close, "2026-09-30 16:00", "2026-10-08 15:30 Thu"},
        {"the Spring Festival week, eve included", close, "2026-02-13 16:00", "2026-02-24 15:30 Tue"},
        {"a weekly job ignores holidays", Schedule::weekly(Friday, 20, 0), "2026-09-26 10:00",
         "2026-10-02 20:00 Fri"},
        {"a daily job runs on New Year's Day", Schedule::daily(2, 0), "2026-12-31 03:00", "2027-01-01 02:00 Fri"},
        {"weekdays: Friday's run, then Monday's", workdays, "2026-12-18 16:10", "2026-12-21 16:10 Mon"},
        {"weekdays: from Saturday to Monday", workdays, "2026-12-19 12:00", "2026-12-21 16:10 Mon"},
        {"weekdays include market holidays", workdays, "2026-12-31 17:00", "2027-01-01 16:10 Fri"},
        {"Tuesday to Saturday: Saturday's run, then Tuesday's", tuesdayToSaturday, "2026-12-19 05:10",
         "2026-12-22 05:10 Tue"},
        {"Tuesday to Saturday: from Sunday", tuesdayToSaturday, "2026-12-20 12:00", "2026-12-22 05:10 Tue"},
        {"Tuesday to Saturday: Monday night", tuesdayToSaturday, "2026-12-21 23:59", "2026-12-22 05:10 Tue"},
        {"Tuesday to Saturday: a minute early on Friday", tuesdayToSaturday, "2026-12-18 05:09",
         "2026-12-18 05:10 Fri"},
        {"a stretch over the week's end", Schedule::onWeekdays(Saturday, Monday, 6, 0), "2026-12-15 12:00",
         "2026-12-19 06:00 Sat"},
        {"the same stretch goes on to Monday", Schedule::onWeekdays(Saturday, Monday, 6, 0), "2026-12-20 07:00",
         "2026-12-21 06:00 Mon"},
    };
    for (const ScheduleCase& c : cases) {
        EXPECT_EQ(text(c.schedule.firstAfter(at(c.now))), c.expected) << c.name;
    }
}

// The counterpart of firstAfter(), but with the moment itself included: at 15:30 sharp this query
// gives today's run and firstAfter() the next one, so no run falls between the two or is counted
// by both.
TEST_F(ScheduleTest, LatestRunLooksBackOverWeekendsAndHolidays) {
    const Schedule close = Schedule::onTradingDays(15, 30);
    const ScheduleCase cases[] = {
        {"at the time itself", close, "2026-12-18 15:30", "2026-12-18 15:30 Fri"},
        {"just before it: the day before", close, "2026-12-18 15:29", "2026-12-17 15:30 Thu"},
        {"Monday morning: last Friday", close, "2026-12-21 09:00", "2026-12-18 15:30 Fri"},
        {"after the National Day week", close, "2026-10-08 10:00", "2026-09-30 15:30 Wed"},
        {"a weekly job: last week's", Schedule::weekly(Friday, 20, 0), "2026-12-25 19:59", "2026-12-18 20:00 Fri"},
        {"weekdays, Monday before the time: Friday's", workdays, "2026-12-21 16:09", "2026-12-18 16:10 Fri"},
        {"Tuesday to Saturday, on Monday: Saturday's", tuesdayToSaturday, "2026-12-21 09:00", "2026-12-19 05:10 Sat"},
        {"Tuesday to Saturday, Tuesday before the time", tuesdayToSaturday, "2026-12-22 05:09",
         "2026-12-19 05:10 Sat"},
    };
    for (const ScheduleCase& c : cases) {
        EXPECT_EQ(text(c.schedule.latestAtOrBefore(at(c.now))), c.expected) << c.name;
    }
}

// The scheduler runs a job whose latest time is after the one it last did, and sleeps until the
// next: a server started a minute before the weekday run still owes the day before's (done by an
// earlier server, or caught up now), and waits for today's; a minute after, today's is due at once.
TEST_F(ScheduleTest, AServerStartedAroundTheWeekdayRunFindsTodaysDueOnlyAfterItsTime) {
    const struct {
        const char* now;
        const char* due;
        const char* next;
    } cases[] = {
        {"2026-12-16 16:09", "2026-12-15 16:10 Tue", "2026-12-16 16:10 Wed"},
        {"2026-12-16 16:11", "2026-12-16 16:10 Wed", "2026-12-17 16:10 Thu"},
        {"2026-12-18 16:11", "2026-12-18 16:10 Fri", "2026-12-21 16:10 Mon"},
    };
    // Both queries get the same moment, so each row brackets it: due at or before now, next after
    // it. The Friday row has its next run only on Monday.
    for (const auto& c : cases) {
        EXPECT_EQ(text(workdays.latestAtOrBefore(at(c.now))), c.due) << c.now;
        EXPECT_EQ(text(workdays.firstAfter(at(c.now))), c.next) << c.now;
    }
}

// A failed run is retried 15 minutes after, a failed retry 30 minutes after, every later one an
// hour after; never at or past the next scheduled run.
TEST_F(ScheduleTest, RetriesWaitLongerAfterEachFailedRetryUpToAnHourAndNeverPassTheNextRun) {
    const Schedule close = Schedule::onTradingDays(15, 30);
    const Schedule snapshots = Schedule::weekly(Saturday, 6, 0);
    // The delay doubles from 15 minutes and stops growing at 60: 0 failed retries give 15, 1 gives
    // 30, 2 gives 60, and 9 still gives 60. The next run is an excluded limit: a failure at 15:15
    // would be retried at 15:30, the run itself, so there is none, while one at 15:14 is retried
    // at 15:29.
    const struct {
        const char* name;
        const Schedule& schedule;
        int failedRetries;
        const char* failedAt;
        const char* expected;  // "" for no retry
    } cases[] = {
        {"a first failure", close, 0, "2026-12-18 15:31", "2026-12-18 15:46 Fri"},
        {"the first retry failed", close, 1, "2026-12-18 15:47", "2026-12-18 16:17 Fri"},
        {"the second retry failed", close, 2, "2026-12-18 16:18", "2026-12-18 17:18 Fri"},
        {"every later one: an hour", close, 9, "2026-12-18 23:00", "2026-12-19 00:00 Sat"},
        {"over the weekend too", snapshots, 30, "2026-12-20 06:00", "2026-12-20 07:00 Sun"},
        {"an hour that would reach the next run", close, 5, "2026-12-21 14:30", ""},
        {"a first delay ending at the next run", close, 0, "2026-12-21 15:15", ""},
        {"a first delay ending just before it", close, 0, "2026-12-21 15:14", "2026-12-21 15:29 Mon"},
        {"the Friday evening's retries go on to Monday", close, 4, "2026-12-21 08:00", "2026-12-21 09:00 Mon"},
    };
    for (const auto& c : cases) {
        const std::int64_t retry = retryTime(c.schedule, 15min, c.failedRetries, at(c.failedAt));
        // Zero stands for no retry and has to be caught before text(), which would show it as a
        // date in 1970.
        EXPECT_EQ(retry == 0 ? "" : text(retry), c.expected) << c.name;
    }
}

// Among the closed days only 2026-12-19 is a weekend day. The others fall on weekdays, so a check
// of the weekday alone would fail here, and the rows for 2010 and 2035 ask the same of years far
// from the rest.
TEST(TradingCalendarTest, ClosedOnHolidaysAndWeekendsOnly) {
    const struct {
        year_month_day day;
        bool trading;
    } cases[] = {
        {2026y / December / 18, true},  {2026y / December / 19, false}, {2027y / January / 1, false},
        {2027y / January / 4, true},    {2026y / October / 1, false},   {2026y / October / 7, false},
        {2026y / October / 8, true},    {2026y / February / 13, true},  {2026y / February / 16, false},
        {2026y / February / 23, false}, {2026y / February / 24, true},  {2010y / February / 19, false},
        {2010y / February / 22, true},  {2035y / February / 14, false},
    };
    for (const auto& c : cases) {
        // The message shows the day as a count from 1970-01-01; 2027-01-01, for example, prints as
        // 20819.
        EXPECT_EQ(isAShareTradingDay(sys_days{c.day}), c.trading) << sys_days{c.day}.time_since_epoch().count();
    }
}

// Hours and minutes are padded to two digits, so 2 and 5 read 02:05. Monday to Friday has a
// wording of its own, while another stretch names its first and last day.
TEST(ScheduleDescriptionTest, ReadsAsTheConsoleShowsIt) {
    EXPECT_EQ(Schedule::onTradingDays(15, 30).describe(), "每个交易日 15:30");
    EXPECT_EQ(Schedule::daily(2, 5).describe(), "每天 02:05");
    EXPECT_EQ(Schedule::weekly(Friday, 20, 0).describe(), "每周五 20:00");
    EXPECT_EQ(workdays.describe(), "每个工作日 16:10");
    EXPECT_EQ(tuesdayToSaturday.describe(), "每周二至周六 05:10");
}

} // namespace

/*
 * Decides from the date alone whether the market trades, by ruling out weekends, two fixed
 * holidays and a window around the tabled lunar New Year's Day.
 */
#include "jobs/trading_calendar.h"

#include <array>

namespace {

using namespace std::chrono;

constexpr int firstLunarYear = 2010;
// The lunar New Year's Day of 2010 … 2035.
constexpr std::array<month_day, 26> lunarNewYear = {{
    February / 14, February / 3, January / 23, February / 10, January / 31, February / 19, February / 8,
    January / 28,  February / 16, February / 5, January / 25,  February / 12, February / 1, January / 22,
    February / 10, January / 29, February / 17, February / 6,  January / 26, February / 13, February / 3,
    January / 23,  February / 11, January / 31, February / 19, February / 8,
}};

bool inSpringFestival(sys_days day) {
    const year_month_day date{day};
    const int index = int(date.year()) - firstLunarYear;
    // A year outside the table has no festival here: 2036 gives index 26, one past the end, and
    // its weekdays then count as trading days.
    if (index < 0 || index >= int(lunarNewYear.size())) {
        return false;
    }
    // Looking up the date's own year is enough, since the earliest entry is 22 January and its eve
    // falls in the same year. For 2024 the window runs from 9 to 16 February.
    const sys_days newYear{date.year() / lunarNewYear[std::size_t(index)]};
    return day >= newYear - days{1} && day <= newYear + days{6};
}

} // namespace

bool isAShareTradingDay(sys_days day) {
    const weekday dayOfWeek{day};
    if (dayOfWeek == Saturday || dayOfWeek == Sunday) {
        return false;
    }
    const year_month_day date{day};
    const bool newYearsDay = date.month() == January && date.day() == std::chrono::day{1};
    const bool nationalDay = date.month() == October && date.day() <= std::chrono::day{7};
    return !newYearsDay && !nationalDay && !inSpringFestival(day);
}

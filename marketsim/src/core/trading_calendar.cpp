#include "core/trading_calendar.h"

#include <algorithm>
#include <array>
#include <utility>

namespace trading_calendar {

namespace {

constexpr int morningOpen = 9 * 60 + 30;
constexpr int morningClose = 11 * 60 + 30;
constexpr int afternoonOpen = 13 * 60;
constexpr int afternoonClose = 15 * 60;

} // namespace

CivilDate firstDay() {
    return CivilDate::fromYmd(2005, 1, 3);  // a Monday, which the weekday arithmetic relies on
}

int elapsedMinutes(int minuteOfDay) {
    if (minuteOfDay <= morningOpen) {
        return 0;
    }
    if (minuteOfDay <= morningClose) {
        return minuteOfDay - morningOpen;
    }
    if (minuteOfDay <= afternoonOpen) {
        return 120;
    }
    return std::min(minuteOfDay, afternoonClose) - afternoonOpen + 120;
}

std::string barTime(int elapsed) {
    const int minute = elapsed <= 120 ? morningOpen + elapsed : afternoonOpen + elapsed - 120;
    std::string text = "00:00";
    text[0] = static_cast<char>('0' + minute / 600);
    text[1] = static_cast<char>('0' + minute / 60 % 10);
    text[3] = static_cast<char>('0' + minute % 60 / 10);
    text[4] = static_cast<char>('0' + minute % 10);
    return text;
}

} // namespace trading_calendar

namespace {

// Weekdays numbered from 0 at firstDay(); a weekend belongs to the Friday before it.
int weekdayOnOrBefore(CivilDate date) {
    const int offset = date.days() - trading_calendar::firstDay().days();
    if (offset < 0) {
        return -1;
    }
    return offset / 7 * 5 + std::min(offset % 7, 4);
}

CivilDate weekdayDate(int number) {
    return trading_calendar::firstDay().plusDays(number / 5 * 7 + number % 5);
}

struct MonthDay {
    int month;
    int day;
};

// The lunar New Year's Day of 2005 (the first trading year) … 2030.
constexpr int firstLunarYear = 2005;
constexpr std::array<MonthDay, 26> lunarNewYear = {{
    {2, 9},  {1, 29}, {2, 18}, {2, 7},  {1, 26}, {2, 14}, {2, 3},  {1, 23}, {2, 10},
    {1, 31}, {2, 19}, {2, 8},  {1, 28}, {2, 16}, {2, 5},  {1, 25}, {2, 12}, {2, 1},
    {1, 22}, {2, 10}, {1, 29}, {2, 17}, {2, 6},  {1, 26}, {2, 13}, {2, 3},
}};
// New Year's Day and the National Day week are fixed dates, listed this far ahead.
constexpr int lastHolidayYear = 2099;

void closeDays(std::vector<int>& closed, CivilDate first, int count) {
    for (int day = 0; day < count; ++day) {
        const CivilDate date = first.plusDays(day);
        if (date.weekday() < 5) {
            closed.push_back(weekdayOnOrBefore(date));
        }
    }
}

std::vector<int> mainlandHolidays() {
    std::vector<int> closed;
    for (int year = firstLunarYear; year <= lastHolidayYear; ++year) {
        closeDays(closed, CivilDate::fromYmd(year, 1, 1), 1);
        const auto lunar = static_cast<std::size_t>(year - firstLunarYear);
        if (lunar < lunarNewYear.size()) {
            // From New Year's Eve to the sixth day of the new year.
            closeDays(closed, CivilDate::fromYmd(year, lunarNewYear[lunar].month, lunarNewYear[lunar].day).plusDays(-1),
                      8);
        }
        closeDays(closed, CivilDate::fromYmd(year, 10, 1), 7);
    }
    std::sort(closed.begin(), closed.end());
    closed.erase(std::unique(closed.begin(), closed.end()), closed.end());
    return closed;
}

} // namespace

TradingCalendar::TradingCalendar(std::vector<int> closedWeekdays) : closedWeekdays_(std::move(closedWeekdays)) {
    // Counted over twenty years of the listed holidays.
    const int from = indexOnOrBefore(CivilDate::fromYmd(2009, 12, 31));
    const int to = indexOnOrBefore(CivilDate::fromYmd(2029, 12, 31));
    daysPerYear_ = (to - from) / 20.0;
}

const TradingCalendar& TradingCalendar::mainland() {
    static const TradingCalendar calendar(mainlandHolidays());
    return calendar;
}

const TradingCalendar& TradingCalendar::weekdays() {
    static const TradingCalendar calendar({});
    return calendar;
}

const TradingCalendar& TradingCalendar::ofMarket(int market) {
    switch (market) {
    case 0:    // Shenzhen
    case 1:    // Shanghai
    case 2:    // CSI indices
    case 150:  // over-the-counter funds
    case 220:  // China's financial futures
        return mainland();
    default:
        return weekdays();
    }
}

bool TradingCalendar::isTradingDay(CivilDate date) const {
    return date >= trading_calendar::firstDay() && date.weekday() < 5 &&
           !std::binary_search(closedWeekdays_.begin(), closedWeekdays_.end(), weekdayOnOrBefore(date));
}

int TradingCalendar::indexOnOrBefore(CivilDate date) const {
    const int weekday = weekdayOnOrBefore(date);
    const auto closedSoFar = std::upper_bound(closedWeekdays_.begin(), closedWeekdays_.end(), weekday);
    return weekday - static_cast<int>(closedSoFar - closedWeekdays_.begin());
}

CivilDate TradingCalendar::dateOf(int index) const {
    // The weekday numbered `index`, moved on by one for each closed weekday up to where it lands;
    // a run of closed days takes a few rounds.
    int skipped = 0;
    for (;;) {
        const auto closed = std::upper_bound(closedWeekdays_.begin(), closedWeekdays_.end(), index + skipped);
        const int count = static_cast<int>(closed - closedWeekdays_.begin());
        if (count == skipped) {
            return weekdayDate(index + skipped);
        }
        skipped = count;
    }
}

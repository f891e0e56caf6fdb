#include "core/trading_calendar.h"

#include <algorithm>

namespace trading_calendar {

namespace {

constexpr int morningOpen = 9 * 60 + 30;
constexpr int morningClose = 11 * 60 + 30;
constexpr int afternoonOpen = 13 * 60;
constexpr int afternoonClose = 15 * 60;

} // namespace

CivilDate firstDay() {
    return CivilDate::fromYmd(2005, 1, 3);  // a Monday, which the index arithmetic relies on
}

bool isTradingDay(CivilDate date) {
    return date >= firstDay() && date.weekday() < 5;
}

int indexOnOrBefore(CivilDate date) {
    const int offset = date.days() - firstDay().days();
    if (offset < 0) {
        return -1;
    }
    return offset / 7 * 5 + std::min(offset % 7, 4);
}

CivilDate dateOf(int index) {
    return firstDay().plusDays(index / 5 * 7 + index % 5);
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

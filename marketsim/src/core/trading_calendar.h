#pragma once

#include "core/civil_date.h"

#include <string>
#include <vector>

// The simulated markets trade on weekdays from 2005-01-03 on, less each market's holidays; a
// trading day has 240 one-minute bars, 09:31 … 11:30 and 13:01 … 15:00 local time.
namespace trading_calendar {

constexpr int minutesPerDay = 240;

CivilDate firstDay();

// Minutes of trading elapsed at `minuteOfDay`: 0 up to 09:30, 120 through the lunch break, 240
// from 15:00 on.
int elapsedMinutes(int minuteOfDay);
// "HH:mm" of the bar that ends after `elapsed` minutes (1 → "09:31", 121 → "13:01").
std::string barTime(int elapsed);

} // namespace trading_calendar

// The days one market trades. They are numbered from 0 at trading_calendar::firstDay(), and a
// security's daily walk is indexed by these numbers.
class TradingCalendar {
public:
    // Shanghai and Shenzhen, and the funds and futures of the mainland: closed on New Year's Day,
    // in the Spring Festival week and in the National Day week.
    static const TradingCalendar& mainland();
    // Every weekday: the markets abroad, whose own holidays are not simulated.
    static const TradingCalendar& weekdays();
    // The calendar of a security id's market number.
    static const TradingCalendar& ofMarket(int market);

    bool isTradingDay(CivilDate date) const;
    // The number of the last trading day on or before `date`; -1 before the first one.
    int indexOnOrBefore(CivilDate date) const;
    CivilDate dateOf(int index) const;
    // Trading days in an average year, which turns yearly volatility into a daily one.
    double daysPerYear() const { return daysPerYear_; }

private:
    explicit TradingCalendar(std::vector<int> closedWeekdays);

    // Numbers of the closed weekdays, counted over weekdays alone from firstDay(), ascending.
    std::vector<int> closedWeekdays_;
    double daysPerYear_;
};

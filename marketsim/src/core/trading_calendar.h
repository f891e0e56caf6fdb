#pragma once

#include "core/civil_date.h"

#include <string>

// The simulated markets trade on every weekday (Monday to Friday) from 2005-01-03 on, with no
// holidays; a trading day has 240 one-minute bars, 09:31 … 11:30 and 13:01 … 15:00 local time.
namespace trading_calendar {

constexpr int minutesPerDay = 240;

CivilDate firstDay();
bool isTradingDay(CivilDate date);
// Trading days are numbered from 0 at firstDay(). The number of the last trading day on or before
// `date`; -1 before firstDay().
int indexOnOrBefore(CivilDate date);
CivilDate dateOf(int index);

// Minutes of trading elapsed at `minuteOfDay`: 0 up to 09:30, 120 through the lunch break, 240
// from 15:00 on.
int elapsedMinutes(int minuteOfDay);
// "HH:mm" of the bar that ends after `elapsed` minutes (1 → "09:31", 121 → "13:01").
std::string barTime(int elapsed);

} // namespace trading_calendar

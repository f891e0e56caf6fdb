#pragma once

#include <chrono>

// Whether the Shanghai and Shenzhen markets trade on `day`: every weekday except New Year's Day,
// the Spring Festival week (New Year's Eve to the sixth day after the lunar New Year's Day, for
// the years 2010 to 2035) and the National Day week (1 to 7 October). Jobs that follow the
// market's close use it; a makeup working day on a weekend is not a trading day.
bool isAShareTradingDay(std::chrono::sys_days day);

#pragma once

#include <QDateTime>
#include <functional>

// The local time "now" that time-dependent rules read (trading hours, date ranges). Tests put
// a fixed clock in its place.
namespace clock_now {
QDateTime now();
void setForTesting(std::function<QDateTime()> clock);  // an empty function restores the real clock
}  // namespace clock_now

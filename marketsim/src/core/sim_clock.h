#pragma once

#include "core/civil_date.h"

#include <optional>
#include <string_view>

// A local date and minute of the day (0 … 1439).
struct LocalTime {
    CivilDate date;
    int minuteOfDay = 0;

    // "yyyy-MM-dd HH:mm"; throws std::invalid_argument naming the expected form otherwise.
    static LocalTime parse(std::string_view text);
};

// Where the simulator's "now" comes from: the machine's local clock, or one fixed moment so that
// tests can place the market before the open, mid-session, after the close or on a weekend.
class SimClock {
public:
    static SimClock system();
    static SimClock fixedAt(LocalTime moment);

    LocalTime now() const;

private:
    explicit SimClock(std::optional<LocalTime> fixed) : fixed_(fixed) {}

    std::optional<LocalTime> fixed_;
};

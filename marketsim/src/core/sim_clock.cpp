/*
 * Supplies the simulator's current date and minute, either a stored moment or the machine's local
 * time read afresh on each call, and parses such a moment from text.
 */
#include "core/sim_clock.h"

#include <charconv>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

std::optional<int> twoDigits(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a minus sign, so "-5" and "-0" need their own refusal; the end check
    // stops "5x".
    if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

} // namespace

LocalTime LocalTime::parse(std::string_view text) {
    const auto fail = [text] {
        return std::invalid_argument("expected \"yyyy-MM-dd HH:mm\", got \"" + std::string(text) + "\"");
    };
    // The length test comes first because the indexing and substr calls rely on it.
    if (text.size() != 16 || text[10] != ' ' || text[13] != ':') {
        throw fail();
    }
    const auto date = CivilDate::parseIso(text.substr(0, 10));
    const auto hour = twoDigits(text.substr(11, 2));
    const auto minute = twoDigits(text.substr(14, 2));
    if (!date || !hour || !minute || *hour > 23 || *minute > 59) {
        throw fail();
    }
    // For example, 13:05 becomes 785.
    return {*date, *hour * 60 + *minute};
}

SimClock SimClock::system() {
    return SimClock(std::nullopt);
}

SimClock SimClock::fixedAt(LocalTime moment) {
    return SimClock(moment);
}

LocalTime SimClock::now() const {
    if (fixed_) {
        return *fixed_;
    }
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // std::tm counts years from 1900 and months from 0.
    return {CivilDate::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            local.tm_hour * 60 + local.tm_min};
}

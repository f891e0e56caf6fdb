/*
 * Turns an instrument's daily walk of log prices into bars and quotes as they stand at one moment.
 * The constructor reduces that moment to last_ and elapsed_; days() then yields the indices that
 * bar() can be given, and latest() goes through bar() once the day has begun trading. Noise comes
 * from the instrument's seed and the day's index, so asking again repeats the same figures. Prices
 * stay logarithmic until scaled() makes them whole numbers.
 */
#include "core/price_series.h"

#include "core/seeded_noise.h"
#include "core/trading_calendar.h"

#include <algorithm>
#include <cmath>

namespace {

// Held as a double so that elapsed / minutesPerDay keeps its fraction: 60 minutes of 240 give
// 0.25, where two ints would give 0.
constexpr double minutesPerDay = trading_calendar::minutesPerDay;

double pow10(int decimals) {
    double factor = 1;
    for (int i = 0; i < decimals; ++i) {
        factor *= 10;
    }
    return factor;
}

} // namespace

std::int64_t percentHundredths(std::int64_t part, std::int64_t whole) {
    // Multiplying as doubles keeps part × 10000 from overflowing an int64. A part of 5 and a whole
    // of 400 give 125, meaning 1.25 %.
    return whole == 0 ? 0 : std::llround(static_cast<double>(part) * 10000.0 / static_cast<double>(whole));
}

double LatestQuote::changePercent() const {
    return static_cast<double>(percentHundredths(price - prevClose, prevClose)) / 100.0;
}

// The initialisers of last_ and elapsed_ must read instrument_, which is declared before them,
// because the parameter has been moved from by then. A day without trading counts as fully
// elapsed, so the trading day before it shows as complete.
PriceSeries::PriceSeries(Instrument instrument, const WalkCache::Walk& walk, LocalTime now)
    : instrument_(std::move(instrument)),
      walk_(walk),
      last_(instrument_.calendar->indexOnOrBefore(now.date)),
      elapsed_(instrument_.calendar->isTradingDay(now.date) ? trading_calendar::elapsedMinutes(now.minuteOfDay)
                                                            : trading_calendar::minutesPerDay) {}

PriceSeries::DayRange PriceSeries::days(CivilDate from, CivilDate to, std::size_t limit) const {
    const int lastShown = elapsed_ > 0 ? last_ : last_ - 1;
    DayRange range;
    range.last = std::min(instrument_.calendar->indexOnOrBefore(to), lastShown);
    // One past the last trading day before `from`, which is the first one on or after it: for a
    // Saturday after day 10 this gives 11.
    range.first = instrument_.calendar->indexOnOrBefore(from.plusDays(-1)) + 1;
    if (limit > 0) {
        range.first = std::max(range.first, range.last - static_cast<int>(limit) + 1);
    }
    return range;
}

std::optional<LatestQuote> PriceSeries::latest() const {
    if (last_ < 0) {
        return std::nullopt;
    }
    if (elapsed_ == 0) {
        const std::int64_t previous = scaled(logPrevious(last_));
        return LatestQuote{previous, previous, 0};
    }
    const DailyBar today = bar(last_);
    return LatestQuote{today.close, today.prevClose, today.amount};
}

DailyBar PriceSeries::bar(int index) const {
    const int elapsed = index == last_ ? elapsed_ : trading_calendar::minutesPerDay;
    const double done = elapsed / minutesPerDay;
    const double sigma = instrument_.volatility;
    const std::uint64_t daySeed = seeded_noise::mix(instrument_.seed, static_cast<std::uint64_t>(index));

    const double logPrev = logPrevious(index);
    const double logClose = elapsed == trading_calendar::minutesPerDay ? (*walk_)[static_cast<std::size_t>(index)]
                                                                       : intradayLog(index, elapsed);
    // Salts 1 to 4 each drive one feature of the day, so open, range and amount don't shift as the
    // day's elapsed minutes grow.
    const double logOpen = logPrev + 0.3 * sigma * seeded_noise::normal(daySeed, 1);
    // The day's range widens as the day goes on, reaching its full width at the close.
    const double logHigh = std::max(logOpen, logClose) + done * 0.5 * sigma * std::abs(seeded_noise::normal(daySeed, 2));
    const double logLow = std::min(logOpen, logClose) - done * 0.5 * sigma * std::abs(seeded_noise::normal(daySeed, 3));

    DailyBar out;
    out.date = instrument_.calendar->dateOf(index);
    out.open = scaled(logOpen);
    out.close = scaled(logClose);
    out.high = std::max({scaled(logHigh), out.open, out.close});
    out.low = std::min({scaled(logLow), out.open, out.close});
    out.prevClose = scaled(logPrev);
    out.amount = std::round(done * instrument_.dailyAmount * std::exp(0.3 * seeded_noise::normal(daySeed, 4)));
    const bool lots = instrument_.id.market <= 1;
    out.volume = std::llround(out.amount / std::exp(logClose) / (lots ? 100.0 : 1.0));
    return out;
}

// A Brownian bridge from the previous close (minute 0) to the day's walk value (minute 240). The
// minute shocks are uniform rather than normal (240 of them add up to near enough a normal day),
// so one hash gives four minutes: the dashboard asks for 34 of these every few seconds.
double PriceSeries::intradayLog(int index, int elapsed) const {
    const std::uint64_t daySeed = seeded_noise::mix(instrument_.seed, static_cast<std::uint64_t>(index));
    // A uniform of width √12 has variance 1.
    const double step = 0.5 * instrument_.volatility / std::sqrt(minutesPerDay) * std::sqrt(12.0) / 65535.0;
    double atElapsed = 0;
    double total = 0;
    std::uint64_t bits = 0;
    // Runs to the close even when `elapsed` comes earlier, since the bridge needs the whole day's
    // total to cancel the drift of the shocks.
    for (int minute = 1; minute <= trading_calendar::minutesPerDay; ++minute) {
        if (minute % 4 == 1) {
            bits = seeded_noise::mix(daySeed, 100 + static_cast<std::uint64_t>(minute / 4));
        }
        total += step * (static_cast<double>(bits & 0xffff) - 32767.5);
        bits >>= 16;
        if (minute == elapsed) {
            atElapsed = total;
        }
    }
    const double start = logPrevious(index);
    const double end = (*walk_)[static_cast<std::size_t>(index)];
    const double share = elapsed / minutesPerDay;
    // At share 0 this is the previous close; at share 1 atElapsed equals total, the shocks cancel
    // and the day's walk value remains.
    return start + share * (end - start) + atElapsed - share * total;
}

double PriceSeries::logPrevious(int index) const {
    // Day 0 has no predecessor and falls back on its own walk value.
    return (*walk_)[static_cast<std::size_t>(std::max(index - 1, 0))];
}

std::int64_t PriceSeries::scaled(double logPrice) const {
    // The floor of 1 keeps a tiny price from rounding to 0. With two decimals, 12.34 becomes 1234.
    return std::max<std::int64_t>(1, std::llround(std::exp(logPrice) * pow10(instrument_.decimals)));
}

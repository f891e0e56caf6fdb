#pragma once

#include "core/civil_date.h"
#include "core/instrument.h"
#include "core/sim_clock.h"
#include "core/walk_cache.h"

#include <cstdint>
#include <optional>

// One trading day. Prices are whole numbers of 10^-decimals (the instrument's decimals).
struct DailyBar {
    CivilDate date;
    std::int64_t open = 0;
    std::int64_t close = 0;
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t prevClose = 0;
    std::int64_t volume = 0;  // lots of 100 for Shanghai and Shenzhen, units elsewhere
    double amount = 0;        // yuan
};

// 100 × part ÷ whole in hundredths of a percent, rounded (1.23 % → 123); 0 when whole is 0.
std::int64_t percentHundredths(std::int64_t part, std::int64_t whole);

// The latest price of the day and what it is compared with.
struct LatestQuote {
    std::int64_t price = 0;      // in 10^-decimals
    std::int64_t prevClose = 0;  // in 10^-decimals
    double amount = 0;           // traded today so far, yuan

    // Change from the previous close in percent, rounded to two decimals.
    double changePercent() const;
};

// A security's prices as seen at one moment, on the trading days of its market (the numbers of
// days() and bar() are those of its calendar). Completed days come from the daily walk. On a trading
// day the day's price leaves the previous close at 09:30 and moves minute by minute along a
// bridge that ends at the day's walk value at 15:00, so the close is the same whether asked for
// during the day or afterwards.
class PriceSeries {
public:
    // `walk` reaches the trading day of `now` or the last one before it.
    PriceSeries(Instrument instrument, const WalkCache::Walk& walk, LocalTime now);

    // Trading days numbered `first` to `last`, both included; none when first > last.
    struct DayRange {
        int first = 0;
        int last = -1;
    };
    // The trading days from `from` to `to` that have a bar by now; only the last `limit` of them
    // when `limit` is above 0. Today's appears once trading has begun.
    DayRange days(CivilDate from, CivilDate to, std::size_t limit = 0) const;
    // The bar of trading day `index`, one of days(): today's holds the price so far.
    DailyBar bar(int index) const;
    // Trading days numbered below this one are over: their bars never change.
    int currentDay() const { return last_; }
    // The latest price: the previous close before the open, the close after it; the last trading
    // day's close on other days. Nothing before the first trading day.
    std::optional<LatestQuote> latest() const;

    const Instrument& instrument() const { return instrument_; }

private:
    double intradayLog(int index, int elapsed) const;
    double logPrevious(int index) const;
    std::int64_t scaled(double logPrice) const;

    Instrument instrument_;
    WalkCache::Walk walk_;
    int last_;     // index of the trading day of `now`, or of the last one before it
    int elapsed_;  // minutes traded on day last_: 240 when it is over
};

#include "core/walk_cache.h"

#include "core/seeded_noise.h"

#include <algorithm>
#include <cmath>

namespace {

// The pull back towards the trend line, per trading day: the deviation settles at a spread near
// the yearly volatility and takes a year or two to return, so the walk has bull and bear markets
// of a few years, yet the return over 2010 on stays near the drift.
constexpr double reversion = 0.002;

constexpr double daysPerYear = 365.25;

} // namespace

WalkCache::Walk WalkCache::walk(const Instrument& instrument, int lastIndex) {
    const std::string key = instrument.id.text();
    const std::size_t needed = static_cast<std::size_t>(lastIndex) + 1;
    {
        const std::lock_guard lock(mutex_);
        const auto found = walks_.find(key);
        if (found != walks_.end() && found->second->size() >= needed) {
            return found->second;
        }
    }
    auto fresh = std::make_shared<std::vector<double>>(generate(instrument, lastIndex));
    const std::lock_guard lock(mutex_);
    if (walks_.size() >= capacity_) {
        // Whole-cache eviction is crude but enough: beyond the capacity someone is sweeping ids.
        walks_.clear();
    }
    walks_.insert_or_assign(key, fresh);
    return fresh;
}

CivilDate WalkCache::anchorDay() {
    // A recent day, so that the prices of today stay near the catalogue's levels.
    return CivilDate::fromYmd(2026, 12, 15);
}

std::vector<double> WalkCache::generate(const Instrument& instrument, int lastIndex) {
    const TradingCalendar& calendar = *instrument.calendar;
    const int anchor = calendar.indexOnOrBefore(anchorDay());
    const double sigma = instrument.volatility;
    const auto shock = [&](int index) {
        return sigma * seeded_noise::normal(instrument.seed, 1000 + static_cast<std::uint64_t>(index));
    };
    std::vector<double> deviation(static_cast<std::size_t>(std::max(lastIndex, anchor)) + 1);
    deviation[static_cast<std::size_t>(anchor)] = sigma * seeded_noise::normal(instrument.seed, 10);
    for (int t = anchor; t > 0; --t) {
        deviation[static_cast<std::size_t>(t - 1)] = (1 - reversion) * deviation[static_cast<std::size_t>(t)] + shock(t);
    }
    for (auto t = static_cast<std::size_t>(anchor) + 1; t < deviation.size(); ++t) {
        deviation[t] = (1 - reversion) * deviation[t - 1] + shock(static_cast<int>(t));
    }
    deviation.resize(static_cast<std::size_t>(lastIndex) + 1);

    const double logLevel = std::log(instrument.level);
    const int anchorDays = anchorDay().days();
    for (std::size_t t = 0; t < deviation.size(); ++t) {
        const double years = (calendar.dateOf(static_cast<int>(t)).days() - anchorDays) / daysPerYear;
        deviation[t] += logLevel + instrument.drift * years;
    }
    return deviation;
}

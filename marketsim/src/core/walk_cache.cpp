#include "core/walk_cache.h"

#include "core/seeded_noise.h"

#include <algorithm>
#include <cmath>

namespace {

// The pull back towards the trend line, per trading day: the deviation settles at a spread near
// the yearly volatility and takes a year or two to return, so the walk has bull and bear markets
// of a few years, yet the return over 2010 on stays near the drift.
constexpr double reversion = 0.002;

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
    // The deviation from the trend line first, walked back from the anchor day and on from it.
    std::vector<double> logCloses(static_cast<std::size_t>(std::max(lastIndex, anchor)) + 1);
    logCloses[static_cast<std::size_t>(anchor)] = sigma * seeded_noise::normal(instrument.seed, 10);
    for (int t = anchor; t > 0; --t) {
        logCloses[static_cast<std::size_t>(t - 1)] = (1 - reversion) * logCloses[static_cast<std::size_t>(t)] + shock(t);
    }
    for (auto t = static_cast<std::size_t>(anchor) + 1; t < logCloses.size(); ++t) {
        logCloses[t] = (1 - reversion) * logCloses[t - 1] + shock(static_cast<int>(t));
    }
    logCloses.resize(static_cast<std::size_t>(lastIndex) + 1);
    // Then the trend line itself, which rises by the same step every trading day.
    const double logLevel = std::log(instrument.level);
    const double step = instrument.drift / calendar.daysPerYear();
    for (std::size_t t = 0; t < logCloses.size(); ++t) {
        logCloses[t] += logLevel + step * (static_cast<double>(t) - anchor);
    }
    return logCloses;
}

#include "core/walk_cache.h"

#include "core/seeded_noise.h"

#include <cmath>

namespace {

// Pull back towards the level: the walk's spread settles near volatility / √(2 × 0.002), about
// ±20 % for an index and ±35 % for a share, so 20 years of walk stay at plausible prices.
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

std::vector<double> WalkCache::generate(const Instrument& instrument, int lastIndex) {
    std::vector<double> logCloses;
    extend(instrument, logCloses, lastIndex);
    return logCloses;
}

void WalkCache::extend(const Instrument& instrument, std::vector<double>& logCloses, int lastIndex) {
    const double target = std::log(instrument.level);
    const double sigma = instrument.volatility;
    if (logCloses.empty()) {
        logCloses.push_back(target + 0.3 * seeded_noise::normal(instrument.seed, 10));
    }
    logCloses.reserve(static_cast<std::size_t>(lastIndex) + 1);
    for (auto t = static_cast<int>(logCloses.size()); t <= lastIndex; ++t) {
        const double previous = logCloses.back();
        const double shock = sigma * seeded_noise::normal(instrument.seed, 1000 + static_cast<std::uint64_t>(t));
        logCloses.push_back(previous + reversion * (target - previous) + shock);
    }
}

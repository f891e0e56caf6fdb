#pragma once

#include "core/instrument.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The daily random walk of every security asked about: the logarithms of its closes, one per
// trading day of its market from trading_calendar::firstDay(). A walk depends only on the
// security, so it is kept and extended as days pass; generating 20 years of it for each request
// would dominate a 34-security quote request. Safe to use from several threads.
class WalkCache {
public:
    using Walk = std::shared_ptr<const std::vector<double>>;

    explicit WalkCache(std::size_t capacity = 4096) : capacity_(capacity) {}

    // The walk of `instrument` up to and including trading day `lastIndex` (≥ 0).
    Walk walk(const Instrument& instrument, int lastIndex);

    // The same walk computed afresh. The log price is a trend line rising by the instrument's
    // drift plus a deviation that wanders off it and is slowly pulled back. On the anchor day the
    // line passes through the instrument's level; the deviation is walked back from there to the
    // first day and on from there, so the price on the anchor day is near the level and the
    // closes of every day are the same whatever today is.
    static std::vector<double> generate(const Instrument& instrument, int lastIndex);
    static CivilDate anchorDay();

private:

    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Walk> walks_;
};

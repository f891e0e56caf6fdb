#pragma once

#include "core/instrument.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The daily random walk of every security asked about: the logarithms of its closes, one per
// trading day from trading_calendar::firstDay(). A walk depends only on the security, so it is
// kept and extended as days pass; generating 20 years of it for each request would dominate a
// 34-security quote request. Safe to use from several threads.
class WalkCache {
public:
    using Walk = std::shared_ptr<const std::vector<double>>;

    explicit WalkCache(std::size_t capacity = 4096) : capacity_(capacity) {}

    // The walk of `instrument` up to and including trading day `lastIndex` (≥ 0).
    Walk walk(const Instrument& instrument, int lastIndex);

    // The same walk computed afresh: a mean-reverting random walk around the instrument's level.
    static std::vector<double> generate(const Instrument& instrument, int lastIndex);

private:
    static void extend(const Instrument& instrument, std::vector<double>& logCloses, int lastIndex);

    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Walk> walks_;
};

#pragma once

#include "core/price_series.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Appends one daily kline as a JSON string:
// "date,open,close,high,low,volume,amount,amplitude%,change%,change,turnover%".
void appendKline(std::string& out, const DailyBar& bar, const Instrument& instrument);

// The kline texts of completed trading days, per security: a day over never changes, so a
// 1000-day reply copies 999 of its klines from here and formats only today's. Each security keeps
// one run of consecutive days, widened as requests reach further; the securities used least
// recently are dropped once the texts exceed `byteBudget`. Safe to use from several threads.
class KlineTextCache {
public:
    explicit KlineTextCache(std::size_t byteBudget = std::size_t{64} << 20) : byteBudget_(byteBudget) {}

    // Appends the klines of trading days `first` up to but not including `end`, each followed by
    // a comma; every one of them must be over (below series.currentDay()).
    void append(std::string& out, const PriceSeries& series, int first, int end);

private:
    // The klines of days first … first + ends.size() - 1, one after another; a kline ends at its
    // entry of `ends` (an offset into `text`).
    struct Run {
        int first = 0;
        std::string text;
        std::vector<std::uint32_t> ends;

        int end() const { return first + static_cast<int>(ends.size()); }
        std::size_t bytes() const { return text.size() + ends.size() * sizeof(std::uint32_t); }
        void appendDays(const PriceSeries& series, int from, int to);
        void appendRun(const Run& other);
        void copyDays(std::string& out, int from, int to) const;
    };
    using RunPtr = std::shared_ptr<const Run>;
    using Recency = std::list<std::pair<std::string, RunPtr>>;

    RunPtr find(const std::string& key);
    void store(const std::string& key, RunPtr run);
    static RunPtr widened(const Run* old, const PriceSeries& series, int first, int end);

    std::size_t byteBudget_;
    std::size_t bytes_ = 0;
    std::mutex mutex_;
    Recency recency_;  // most recently used first
    std::unordered_map<std::string, Recency::iterator> runs_;
};

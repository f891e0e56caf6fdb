/*
 * Formats daily bars as quoted comma-separated texts and keeps those of finished days for reuse. A
 * request finds the security's run, widens it when the days asked for reach outside, stores the
 * result and copies out the slice. Runs are not altered once stored: widening builds a new one, so
 * the mutex covers only the list, the map and the byte count, while formatting and copying happen
 * outside it.
 */
#include "core/kline_texts.h"

#include "core/fixed_point.h"

#include <algorithm>
#include <array>
#include <cmath>

// Its characters are digits, "-", "." and ",", which need no escaping, so a thousand klines are
// written directly rather than through the JSON library, each into a local buffer first and then
// onto the reply in one copy.
void appendKline(std::string& out, const DailyBar& bar, const Instrument& instrument) {
    const int decimals = instrument.decimals;
    // A day trading the typical amount shows a turnover of 1.2%; kinds with no typical amount show
    // 0 instead of dividing by it.
    const double turnover = instrument.dailyAmount > 0 ? 1.2 * bar.amount / instrument.dailyAmount : 0;
    const std::array<std::pair<std::int64_t, int>, 10> numbers = {{
        {bar.open, decimals},
        {bar.close, decimals},
        {bar.high, decimals},
        {bar.low, decimals},
        {bar.volume, 0},
        {std::llround(bar.amount * 100), 2},
        {percentHundredths(bar.high - bar.low, bar.prevClose), 2},
        {percentHundredths(bar.close - bar.prevClose, bar.prevClose), 2},
        {bar.close - bar.prevClose, decimals},
        {std::llround(turnover * 100), 2},
    }};
    // Room for the date and two quotes, then a comma and up to 28 characters for each number.
    std::array<char, 16 + numbers.size() * 29> line{};
    char* next = line.data();
    *next++ = '"';
    next = bar.date.writeIso(next);
    for (const auto& [value, places] : numbers) {
        *next++ = ',';
        next = fixed_point::write(next, value, places);
    }
    *next++ = '"';
    out.append(line.data(), next);
}

void KlineTextCache::append(std::string& out, const PriceSeries& series, int first, int end) {
    if (first >= end) {
        return;
    }
    const std::string key = series.instrument().id.text();
    RunPtr run = find(key);
    if (!run || first < run->first || end > run->end()) {
        // Two threads may widen the same run at once; the later store replaces the earlier, and
        // days lost that way are formatted again when next asked for.
        run = widened(run.get(), series, first, end);
        store(key, run);
    }
    run->copyDays(out, first, end);
}

KlineTextCache::RunPtr KlineTextCache::find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = runs_.find(key);
    if (found == runs_.end()) {
        return nullptr;
    }
    // Splicing moves the node without invalidating iterators, so the map's entry still points at
    // it.
    recency_.splice(recency_.begin(), recency_, found->second);
    return found->second->second;
}

void KlineTextCache::store(const std::string& key, RunPtr run) {
    const std::lock_guard lock(mutex_);
    if (const auto found = runs_.find(key); found != runs_.end()) {
        bytes_ -= found->second->second->bytes();
        recency_.erase(found->second);
        runs_.erase(found);
    }
    bytes_ += run->bytes();
    recency_.emplace_front(key, std::move(run));
    runs_.emplace(key, recency_.begin());
    // The newest run stays even if it alone exceeds the budget. The map entry goes before the
    // node, as its key is read from there.
    while (bytes_ > byteBudget_ && recency_.size() > 1) {
        bytes_ -= recency_.back().second->bytes();
        runs_.erase(recency_.back().first);
        recency_.pop_back();
    }
}

// A run covering `first` … `end` and all of `old`, reusing old's texts; the days between are
// formatted too, so that the run stays unbroken.
KlineTextCache::RunPtr KlineTextCache::widened(const Run* old, const PriceSeries& series, int first, int end) {
    auto run = std::make_shared<Run>();
    if (!old) {
        run->first = first;
        run->appendDays(series, first, end);
        return run;
    }
    // With old covering 10 up to 20 and a request for 5 up to 8, days 5 to 9 are formatted, the
    // old texts follow, and nothing is added after them.
    run->first = std::min(first, old->first);
    run->appendDays(series, run->first, old->first);
    run->appendRun(*old);
    run->appendDays(series, old->end(), std::max(end, old->end()));
    return run;
}

void KlineTextCache::Run::appendDays(const PriceSeries& series, int from, int to) {
    for (int index = from; index < to; ++index) {
        appendKline(text, series.bar(index), series.instrument());
        text.push_back(',');
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
}

void KlineTextCache::Run::appendRun(const Run& other) {
    const auto shift = static_cast<std::uint32_t>(text.size());
    text += other.text;
    for (const std::uint32_t otherEnd : other.ends) {
        ends.push_back(shift + otherEnd);
    }
}

void KlineTextCache::Run::copyDays(std::string& out, int from, int to) const {
    // A day starts where the one before ends: in a run from day 10, copying 12 up to 15 takes the
    // text from ends[1] to ends[4].
    const std::size_t begin = from == first ? 0 : ends[static_cast<std::size_t>(from - first - 1)];
    out.append(text, begin, ends[static_cast<std::size_t>(to - first - 1)] - begin);
}

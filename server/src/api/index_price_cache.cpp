#include "api/index_price_cache.h"

#include "store/index_price_store.h"

#include <algorithm>

namespace {

bool dateBefore(const DatedLevel& point, const std::string& date) {
    return point.date < date;
}

bool dateAfter(const std::string& date, const DatedLevel& point) {
    return date < point.date;
}

} // namespace

std::shared_ptr<const IndexPriceCache::Closes> IndexPriceCache::current(const std::string& secid) {
    // The version is read before the closes: closes read after it are at least that new, so a
    // copy is never filed under a version newer than itself.
    const long long version = store_.version(secid);
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(secid);
        if (found != entries_.end() && found->second.version == version) {
            return found->second.closes;
        }
    }
    auto loaded = std::make_shared<Closes>();
    for (DailyClose& close : store_.closes(secid, "", "")) {
        loaded->daily.push_back(DatedLevel{std::move(close.date), close.close});
    }
    loaded->weekly = ::weeklyCloses(loaded->daily);
    const std::lock_guard lock(mutex_);
    Entry& entry = entries_[secid];
    if (version >= entry.version) {
        entry = Entry{version, loaded};
    }
    return loaded;
}

std::vector<DatedLevel> IndexPriceCache::weeklyCloses(const std::string& secid, const std::string& from,
                                                      const std::string& to) {
    const std::shared_ptr<const Closes> closes = current(secid);
    const std::vector<DatedLevel>& weekly = closes->weekly;
    const auto first = from.empty() ? weekly.begin() : std::lower_bound(weekly.begin(), weekly.end(), from, dateBefore);
    const auto last = to.empty() ? weekly.end() : std::upper_bound(first, weekly.end(), to, dateAfter);
    std::vector<DatedLevel> range(first, std::max(first, last));
    // A range that ends within a week ends with that week's last close up to its end, which the
    // week's own close, later, is not.
    if (!to.empty()) {
        const std::vector<DatedLevel>& daily = closes->daily;
        const auto end = std::upper_bound(daily.begin(), daily.end(), to, dateAfter);
        if (end != daily.begin()) {
            const DatedLevel& lastDay = *(end - 1);
            if (lastDay.date >= from && (range.empty() || lastDay.date > range.back().date)) {
                range.push_back(lastDay);
            }
        }
    }
    return range;
}

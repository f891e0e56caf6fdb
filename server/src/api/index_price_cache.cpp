#include "api/index_price_cache.h"

#include "store/index_price_store.h"

#include <algorithm>

IndexPriceCache::Closes IndexPriceCache::current(const std::string& secid) {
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
    auto loaded = std::make_shared<std::vector<DatedLevel>>();
    for (DailyClose& close : store_.closes(secid, "", "")) {
        loaded->push_back(DatedLevel{std::move(close.date), close.close});
    }
    const std::lock_guard lock(mutex_);
    Entry& entry = entries_[secid];
    if (version >= entry.version) {
        entry = Entry{version, loaded};
    }
    return loaded;
}

std::vector<DatedLevel> IndexPriceCache::closes(const std::string& secid, const std::string& from,
                                                const std::string& to) {
    const Closes all = current(secid);
    const auto byDate = [](const DatedLevel& point, const std::string& date) { return point.date < date; };
    const auto first = from.empty() ? all->begin() : std::lower_bound(all->begin(), all->end(), from, byDate);
    const auto last = to.empty() ? all->end()
                                 : std::upper_bound(first, all->end(), to, [](const std::string& date, const DatedLevel& point) {
                                       return date < point.date;
                                   });
    return {first, std::max(first, last)};
}

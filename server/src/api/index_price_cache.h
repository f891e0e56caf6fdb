#pragma once

#include "domain/returns.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IndexPriceStore;

// The weekly closes of each security an index prices from, kept in memory and made again from the
// store only when the security's version there has moved, whichever instance stored the change: a
// ten-year backtest of ten indices needs some 25,000 daily closes, which the database would
// otherwise hand out, and the server resample, on every request.
class IndexPriceCache {
public:
    explicit IndexPriceCache(const IndexPriceStore& store) : store_(store) {}

    // The last close of each week among the closes of `secid` from `from` to `to` inclusive ("" for
    // an open end), ascending by date: what weeklyCloses makes of those closes.
    std::vector<DatedLevel> weeklyCloses(const std::string& secid, const std::string& from, const std::string& to);

private:
    struct Closes {
        std::vector<DatedLevel> daily;
        std::vector<DatedLevel> weekly;
    };
    struct Entry {
        long long version = -1;
        std::shared_ptr<const Closes> closes;
    };

    std::shared_ptr<const Closes> current(const std::string& secid);

    const IndexPriceStore& store_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

#pragma once

#include "domain/returns.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IndexPriceStore;

// Every stored close of each security an index prices from, kept in memory and read from the
// store again only when the security's version there has moved, whichever instance stored the
// change: a ten-year backtest of ten indices needs some 25,000 closes, which the database would
// otherwise hand out again on every request.
class IndexPriceCache {
public:
    explicit IndexPriceCache(const IndexPriceStore& store) : store_(store) {}

    // The closes of `secid` from `from` to `to` inclusive ("" for an open end), ascending by date.
    std::vector<DatedLevel> closes(const std::string& secid, const std::string& from, const std::string& to);

private:
    using Closes = std::shared_ptr<const std::vector<DatedLevel>>;
    struct Entry {
        long long version = -1;
        Closes closes;
    };

    Closes current(const std::string& secid);

    const IndexPriceStore& store_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

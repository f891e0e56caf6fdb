#pragma once

#include "domain/index_universe.h"

#include <optional>
#include <string>
#include <vector>

class Database;

// What identifies an index to the returns requests.
struct IndexSummary {
    long long bdid = 0;
    std::string name;
    std::string code;
    std::string secid;
};

// The index universe (indices, index_constituents, index_funds), replaced whole by an import.
class IndexStore {
public:
    explicit IndexStore(Database& database) : database_(database) {}

    // Replaces the universe with `records` in one transaction. Stored closes stay: they belong to
    // securities, which a new universe is likely to price from again.
    void replaceUniverse(const std::vector<IndexRecord>& records);
    bool empty() const;

    // Up to `limit` indices with a bdid above `afterBdid`, by bdid, with their list figures and
    // without constituents or funds.
    std::vector<IndexRecord> page(long long afterBdid, int limit) const;
    // One index with its constituents (in file order) and funds.
    std::optional<IndexRecord> find(const std::string& code, const std::string& provider) const;
    // Every index, by bdid.
    std::vector<IndexSummary> summaries() const;

private:
    Database& database_;
};

#pragma once

#include <optional>
#include <string>
#include <vector>

class Database;

// One trading day's closing level of a security.
struct DailyClose {
    std::string date; // "yyyy-MM-dd"
    double close = 0;
};

// Daily closes of the securities the indices price from (index_prices), kept by the price fetch
// and read by the returns series.
class IndexPriceStore {
public:
    explicit IndexPriceStore(Database& database) : database_(database) {}

    // Every index's price security id, each once.
    std::vector<std::string> securityIds() const;
    // The date of the newest stored close of `secid`, if any.
    std::optional<std::string> lastDate(const std::string& secid) const;
    // Stores `closes` of `secid` in one transaction, replacing any stored close of the same date.
    void storeCloses(const std::string& secid, const std::vector<DailyClose>& closes);
    // The closes of `secid` from `from` to `to` inclusive, ascending by date; "" leaves that end open.
    std::vector<DailyClose> closes(const std::string& secid, const std::string& from, const std::string& to) const;
    // A number that every storeCloses of `secid` raises (0 before the first), so that a copy of its
    // closes read after seeing version N is current while the version is still N.
    long long version(const std::string& secid) const;

private:
    Database& database_;
};

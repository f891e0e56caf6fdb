#pragma once

#include <cstdint>

class Database;

// How much the site holds, for the administration console.
struct SiteCountFigures {
    std::int64_t users = 0;
    std::int64_t accounts = 0;
    std::int64_t assets = 0;
};

class SiteCounts {
public:
    explicit SiteCounts(Database& database) : database_(database) {}

    SiteCountFigures read();

private:
    Database& database_;
};

#pragma once

#include <cstdint>
#include <string>

class Database;

// The rows the abuse limits keep (rate_events, daily_counts, password_failures, sms_codes). Each
// limit forgets old rows only of a key it sees again: an address or number that never comes back
// leaves its rows behind, and this takes them away.
class LimitRecords {
public:
    explicit LimitRecords(Database& database) : database_(database) {}

    // Deletes, in one transaction, every attempt, failure and code from before `before` and every
    // daily counter of a day before `dayBefore` ("yyyy-MM-dd"); returns how many rows went.
    std::int64_t prune(std::int64_t before, const std::string& dayBefore);

private:
    Database& database_;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Database;

// At most `max` attempts in any `seconds` long stretch of time.
struct RateWindow {
    std::int64_t seconds;
    std::int64_t max;
};

// Abuse limits kept in the database (rate_events, daily_counts), so that every server instance
// sharing it counts the same attempts.
class RateLimitStore {
public:
    explicit RateLimitStore(Database& database) : database_(database) {}

    // Counts one attempt of `scope` ("sms-send", "password-login", "code-login", …) by `key` (a
    // client address) at `now` when every window still has room, and returns true; returns false
    // and counts nothing when one is full. Atomic across threads and across server instances.
    // Attempts older than the longest window are forgotten for that key.
    bool admit(const std::string& scope, const std::string& key, std::int64_t now,
               const std::vector<RateWindow>& windows);

    // Adds one to the shared counter of `scope` for `day` ("yyyy-MM-dd") and returns the new count.
    std::int64_t bumpDaily(const std::string& scope, const std::string& day);

private:
    Database& database_;
};

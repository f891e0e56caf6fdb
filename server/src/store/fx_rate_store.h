#pragma once

#include "domain/money.h"
#include "domain/performance.h"

#include <map>
#include <string>

class Database;

// Exchange rates into CNY by date (fx_rates): what one unit of a currency was worth in CNY from
// that date on. The daily FX job stores the day's rates; totals convert with the latest, and a
// merged account's performance with those in force at each date. A default, dated 1990-01-01,
// comes with the table, so that conversions work before the job's first run.
class FxRateStore {
public:
    explicit FxRateStore(Database& database) : database_(database) {}

    // Currency code -> CNY per one unit; always holds "CNY" = 1, "USD" and "HKD".
    std::map<std::string, Money> latest() const;
    // The rates in force on `date` ("yyyy-MM-dd"): for each currency the newest rate dated on or
    // before it (the seeded default when none is that old).
    std::map<std::string, Money> on(const std::string& date) const;
    // Every stored rate by date, the seeded defaults included.
    DatedRates history() const;
    // Stores the rate of `currency` on `date`, replacing one stored for that day before.
    void store(const std::string& date, const std::string& currency, const Money& cnyPerUnit);

private:
    Database& database_;
};

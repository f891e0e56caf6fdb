#pragma once

#include "jobs/job.h"

#include <string>
#include <vector>

class HeldSecurities;
class MarketClient;
struct SecurityPrice;

// Which of the two daily price updates fetches a security, by the market its latest price
// belongs to:
// - "usa", early next morning (Beijing time), once New York has closed and the funds sold over
//   the counter have published their net values: a record whose Classify is "UsStock" or
//   "OTCFUND", and any asset whose stored market is "US" (its record without a Classify);
// - "china", in the afternoon after the Shanghai, Shenzhen and Hong Kong closes: the rest — A
//   shares ("AStock", "23"), Hong Kong shares ("HK"), listed funds ("Fund") and anything else.
enum class PriceRun { china, usa };
PriceRun priceRunOf(const std::string& market, const std::string& financeData);

// Updates the price of every user's financial assets of the securities of one run: their ids,
// each once, go to the market-data service's quote request in sorted batches of at most
// MarketClient::batchSize. Every batch is fetched first, then all the prices fetched are written
// in one transaction, so that a run leaves the database as before it or as after it. A batch
// whose request fails, or whose reply gives none of its ids a usable price, leaves the prices of
// its securities as they were and counts them as failures, with the reason; the other batches go
// on. An id missing from an otherwise usable reply (a security delisted, say) keeps its price
// and counts neither way, so that it does not fail every run. An id the service refuses (found
// by splitting the batch it refused) and an id stored before the asset form checked ids as it
// does now are skipped: counted and named in the run's result, never failing it, and the latter
// is never sent.
class AssetPriceJob {
public:
    AssetPriceJob(PriceRun prices, HeldSecurities& securities, MarketClient& market)
        : prices_(prices), securities_(securities), market_(market) {}

    // items: the securities priced.
    JobResult run(const JobContext& context);

protected:
    Job job(const char* name, Schedule schedule);

private:
    // Fetches one batch: the usable prices of its securities; the ids the service refuses are
    // skipped in `result`. Throws when a request fails or the replies give no id a usable price.
    std::vector<SecurityPrice> fetch(const std::vector<std::string>& secids, JobResult& result);

    const PriceRun prices_;
    HeldSecurities& securities_;
    MarketClient& market_;
};

// A shares, Hong Kong shares and listed funds, on weekdays after the close.
class ChinaPriceJob : public AssetPriceJob {
public:
    static constexpr const char* name = "china-prices";

    ChinaPriceJob(HeldSecurities& securities, MarketClient& market)
        : AssetPriceJob(PriceRun::china, securities, market) {}

    // Weekdays at 16:10, after the Hong Kong close at 16:00.
    Job job() {
        return AssetPriceJob::job(name, Schedule::onWeekdays(std::chrono::Monday, std::chrono::Friday, 16, 10));
    }
};

// US shares and over-the-counter funds, the morning after each weekday's session.
class UsaPriceJob : public AssetPriceJob {
public:
    static constexpr const char* name = "usa-prices";

    UsaPriceJob(HeldSecurities& securities, MarketClient& market) : AssetPriceJob(PriceRun::usa, securities, market) {}

    // Tuesday to Saturday at 05:10, after New York's close of Monday to Friday.
    Job job() {
        return AssetPriceJob::job(name, Schedule::onWeekdays(std::chrono::Tuesday, std::chrono::Saturday, 5, 10));
    }
};

#pragma once

#include "jobs/job.h"

#include <string>
#include <vector>

class Clock;
class IndexPriceStore;
class MarketClient;

// Keeps the daily closes of every index's security id, and of the securities given besides them
// (those strategies hold without the universe), from 2010 on, in the price table. Each run
// fetches, per security, from its newest stored close (fetched again, since one stored during a
// session was not yet final) to today, so that a run at start-up fills in whatever is missing.
// A security whose fetch fails keeps its stored closes as they were: its new closes are stored
// together, once every request for it has succeeded, and the failed run is retried later.
class IndexPriceJob {
public:
    static constexpr const char* name = "index-prices";
    static constexpr const char* firstDate = "2010-01-01";

    IndexPriceJob(IndexPriceStore& prices, MarketClient& market, const Clock& clock,
                  std::vector<std::string> alsoTracked = {});

    // Daily on trading days at 15:30, after the close, and at start-up.
    Job job();
    JobResult run(const JobContext& context);

private:
    // Fetches the closes of `secid` from `from` ("yyyy-MM-dd") to today and stores them together.
    void fetch(const std::string& secid, const std::string& from);

    IndexPriceStore& prices_;
    MarketClient& market_;
    const Clock& clock_;
    const std::vector<std::string> alsoTracked_;
};

/*
 * Asks for all the currency quotes in one request, then checks and stores them one at a time under
 * the local date. A MarketError from the request counts every currency as failed and stores
 * nothing, while a single missing or bad quote costs only its own currency.
 */
#include "jobs/fx_rate_job.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "market/market_client.h"
#include "store/fx_rate_store.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each currency's quote against the offshore yuan, which trades around the clock.
constexpr std::array<std::pair<const char*, const char*>, 2> quotes{{
    {"USD", "133.USDCNH"},
    {"HKD", "133.HKDCNH"},
}};

} // namespace

Job FxRateJob::job() {
    Job job{name, Schedule::daily(9, 0), [this](const JobContext& context) { return run(context); }};
    job.runAtStartup = true;
    return job;
}

JobResult FxRateJob::run(const JobContext&) {
    std::vector<std::string> secids;
    for (const auto& [currency, secid] : quotes) {
        secids.emplace_back(secid);
    }
    JobResult result;
    std::map<std::string, std::string> prices;
    try {
        prices = market_.latestPrices(secids).prices;
    } catch (const MarketError& error) {
        result.failures = static_cast<std::int64_t>(quotes.size());
        result.error = error.what();
        return result;
    }
    const std::string today = isoDate(localDate(clock_.now()));
    for (const auto& [currency, secid] : quotes) {
        const auto price = prices.find(secid);
        // A secid missing from the reply and a price that parses to nothing both end as an empty
        // rate, so the one test below covers them along with zero and negative values.
        const auto rate = price == prices.end() ? std::nullopt : Money::parseRounded(price->second, Money::scale);
        if (!rate || !rate->isPositive()) {
            ++result.failures;
            result.error += (result.error.empty() ? "" : "; ") + std::string(secid) + ": no usable rate";
            continue;
        }
        rates_.store(today, currency, *rate);
        ++result.items;
    }
    return result;
}

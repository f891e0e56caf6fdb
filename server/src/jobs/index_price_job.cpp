/*
 * Brings the stored daily closes of a set of securities up to today. run() merges the ids it was
 * given with those the price store lists, then has fetch() request each from its last stored date,
 * or from firstDate when it has none. fetch() cuts that range into stretches and gathers the
 * closes across them, so an exception part-way stores nothing for that security and run() goes on
 * to the next.
 */
#include "jobs/index_price_job.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "domain/price_rounding.h"
#include "market/market_client.h"
#include "store/index_price_store.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace {

using namespace std::chrono;

// The service answers at most 1,000 klines a request, so a range is asked for in stretches of
// 999 days: fewer trading days than that even where every day trades.
constexpr days stretch{999};
constexpr int klineLimit = 1000;
// Reasons kept in a failed run's record; the rest are counted only.
constexpr int reasonsKept = 3;

sys_days localToday(std::int64_t now) {
    const std::time_t t = now;
    std::tm local{};
    ::localtime_r(&t, &local);
    return sys_days{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} / day{unsigned(local.tm_mday)}};
}

// "yyyyMMdd", the form of the request's range.
std::string compactDate(sys_days day) {
    // The later dash goes first, so that the earlier one is still at index 4: "2010-01-01",
    // "2010-0101", "20100101".
    std::string iso = isoDate(day);
    iso.erase(7, 1);
    iso.erase(4, 1);
    return iso;
}

} // namespace

IndexPriceJob::IndexPriceJob(IndexPriceStore& prices, MarketClient& market, const Clock& clock,
                             std::vector<std::string> alsoTracked)
    : prices_(prices), market_(market), clock_(clock), alsoTracked_(std::move(alsoTracked)) {}

Job IndexPriceJob::job() {
    Job job{name, Schedule::onTradingDays(15, 30), [this](const JobContext& context) { return run(context); }};
    job.runAtStartup = true;
    return job;
}

JobResult IndexPriceJob::run(const JobContext& context) {
    JobResult result;
    std::set<std::string> tracked(alsoTracked_.begin(), alsoTracked_.end());
    for (std::string& secid : prices_.securityIds()) {
        tracked.insert(std::move(secid));
    }
    for (const std::string& secid : tracked) {
        // A stop counts as one failure however many ids are left, which is enough to make the run
        // not ok; a reason noted earlier is kept rather than replaced.
        if (context.stop.stop_requested()) {
            result.error = result.error.empty() ? "stopped at shutdown" : result.error;
            ++result.failures;
            break;
        }
        try {
            fetch(secid, prices_.lastDate(secid).value_or(firstDate));
            ++result.items;
        } catch (const std::exception& error) {
            if (++result.failures <= reasonsKept) {
                result.error += (result.error.empty() ? "" : "; ") + secid + ": " + error.what();
            }
        }
    }
    return result;
}

void IndexPriceJob::fetch(const std::string& secid, const std::string& from) {
    const sys_days today = localToday(clock_.now());
    std::vector<DailyClose> closes;
    const sys_days first = *parseIsoDate(firstDate);
    // Both ends belong to a stretch: from 2010-01-01 the first one ends on 2012-09-26, which is
    // 1,000 dates and so still within klineLimit, and the next begins on 2012-09-27. A `from` that
    // does not parse or lies before firstDate starts at firstDate; one after today makes no
    // request.
    for (sys_days begin = std::max(first, parseIsoDate(from).value_or(first)); begin <= today;
         begin += stretch + days{1}) {
        const sys_days end = std::min(begin + stretch, today);
        for (const DailyKline& kline : market_.dailyKlines(secid, compactDate(begin), compactDate(end), klineLimit)) {
            closes.push_back({kline.date, std::stod(roundPrice(kline.close))});
        }
    }
    if (!closes.empty()) {
        prices_.storeCloses(secid, closes);
    }
}

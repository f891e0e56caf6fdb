#include "jobs/asset_price_job.h"

#include "domain/money.h"
#include "domain/price_rounding.h"
#include "domain/security_id.h"
#include "market/market_client.h"
#include "store/held_securities.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

// Reasons kept in a failed run's record; the rest are counted only.
constexpr int reasonsKept = 3;
std::string classifyOf(const std::string& financeData) {
    const nlohmann::json record = nlohmann::json::parse(financeData, nullptr, false);
    if (!record.is_object()) {
        return {};
    }
    const auto found = record.find("Classify");
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The price as stored: rounded to 3 decimals, and above 0; nothing for one that is neither.
std::optional<Money> storedPrice(const std::string& text) {
    try {
        const auto price = Money::parse(roundPrice(text));
        return price && price->isPositive() ? price : std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

PriceRun priceRunOf(const std::string& market, const std::string& financeData) {
    const std::string classify = classifyOf(financeData);
    return classify == "UsStock" || classify == "OTCFUND" || market == "US" ? PriceRun::usa : PriceRun::china;
}

Job AssetPriceJob::job(const char* name, Schedule schedule) {
    return Job{name, schedule, [this](const JobContext& context) { return run(context); }};
}

JobResult AssetPriceJob::run(const JobContext& context) {
    JobResult result;
    std::vector<std::string> secids;
    for (const HeldSecurity& security : securities_.list()) {
        if (priceRunOf(security.market, security.financeData) != prices_) {
            continue;
        }
        // Stored before the asset form checked ids as it does now: never sent.
        if (heldSecurityMarket(security.secid)) {
            secids.push_back(security.secid);
        } else {
            noteSkipped(result, security.secid, "证券代码无效");
        }
    }
    // In byte order on either database, so that batches are the same from run to run.
    std::sort(secids.begin(), secids.end());
    int failedBatches = 0;
    // Every batch is fetched before anything is written, and all prices go in one transaction:
    // a run that dies half-way (the server killed) leaves every price as it was, never some
    // batches new and others old, and the network is never waited for inside a transaction.
    std::vector<SecurityPrice> fetched;
    for (std::size_t first = 0; first < secids.size(); first += MarketClient::batchSize) {
        const auto begin = secids.begin() + static_cast<std::ptrdiff_t>(first);
        const std::vector<std::string> batch(begin, begin + static_cast<std::ptrdiff_t>(std::min(
                                                                  MarketClient::batchSize, secids.size() - first)));
        if (context.stop.stop_requested()) {
            result.failures += static_cast<std::int64_t>(secids.size() - first);
            result.error += (result.error.empty() ? "" : "; ") + std::string("stopped at shutdown");
            break;
        }
        try {
            const std::vector<SecurityPrice> prices = fetch(batch, result);
            fetched.insert(fetched.end(), prices.begin(), prices.end());
        } catch (const std::exception& error) {
            result.failures += static_cast<std::int64_t>(batch.size());
            if (++failedBatches <= reasonsKept) {
                result.error += (result.error.empty() ? "" : "; ") + ("batch from " + batch.front()) + ": " +
                                error.what();
            }
        }
    }
    if (!fetched.empty()) {
        securities_.setPrices(fetched);
    }
    result.items = static_cast<std::int64_t>(fetched.size());
    return result;
}

std::vector<SecurityPrice> AssetPriceJob::fetch(const std::vector<std::string>& secids, JobResult& result) {
    const MarketClient::LatestPrices latest = market_.latestPrices(secids);
    for (const std::string& secid : latest.refused) {
        noteSkipped(result, secid, "行情服务拒绝");
    }
    std::vector<SecurityPrice> prices;
    for (const auto& [secid, text] : latest.prices) {
        if (const auto price = storedPrice(text)) {
            prices.push_back({secid, *price});
        }
    }
    if (prices.empty() && latest.refused.size() < secids.size()) {
        throw MarketError("the reply gave no usable price");
    }
    return prices;
}

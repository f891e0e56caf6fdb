/*
 * Answers quote requests by parsing security ids, asking the market for each price series as of
 * `now`, and copying the requested fields of its latest quote into JSON. The list and single
 * replies use separate field tables but share the price and percent encodings and the envelope. A
 * field without an entry in its table is left out of the record. The two replies differ on bad
 * ids: the list skips them, while the single reply throws.
 */
#include "core/quote_replies.h"

#include "core/fixed_point.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {

using nlohmann::json;

// A price field: decimal, or scaled by 10^decimals as the service sends it with fltt other than 2.
json price(std::int64_t scaled, int decimals, bool asDecimal) {
    return asDecimal ? json(fixed_point::toDouble(scaled, decimals)) : json(scaled);
}

json percent(double value, bool asDecimal) {
    // Rounding restores the exact hundredths: 1.15 × 100 falls just below 115 in binary, and
    // truncation would give 114.
    return asDecimal ? json(value) : json(std::llround(value * 100));
}

// Up, down and unchanged counts of an index's constituents (f104 … f106).
json breadth(const PriceSeries& series, const LatestQuote& quote, int which) {
    if (series.instrument().kind != InstrumentKind::Index) {
        return json("-");
    }
    const double change = quote.changePercent();
    // A logistic curve: no change gives a share of one half, and larger moves approach 0 or 1
    // without reaching beyond them.
    const double upShare = 1.0 / (1.0 + std::exp(-change * 1.5));
    const int total = 300 + static_cast<int>(series.instrument().seed % 1700);
    const int flat = total / 40;
    const int up = static_cast<int>(std::lround((total - flat) * upShare));
    // The falling count is what remains, so the three counts add up to the total. An unchanged
    // index with a total of 400 has 10 flat, 195 up and 195 down.
    return json(which == 0 ? up : which == 1 ? total - flat - up : flat);
}

json quoteField(const std::string& field, const PriceSeries& series, const LatestQuote& quote, bool asDecimal) {
    const Instrument& instrument = series.instrument();
    const int decimals = instrument.decimals;
    if (field == "f1") return json(decimals);
    if (field == "f2") return price(quote.price, decimals, asDecimal);
    if (field == "f3") return percent(quote.changePercent(), asDecimal);
    if (field == "f4") return price(quote.price - quote.prevClose, decimals, asDecimal);
    if (field == "f6") return json(quote.amount);
    if (field == "f12") return json(instrument.id.code);
    if (field == "f13") return json(instrument.id.market);
    if (field == "f14") return json(instrument.name);
    if (field == "f18") return price(quote.prevClose, decimals, asDecimal);
    if (field == "f104") return breadth(series, quote, 0);
    if (field == "f105") return breadth(series, quote, 1);
    if (field == "f106") return breadth(series, quote, 2);
    // Null tells the caller to omit the field. The "-" from breadth() is a string, so f104 to f106
    // still appear for securities that aren't indices.
    return nullptr;
}

json stockField(const std::string& field, const PriceSeries& series, const LatestQuote& quote, bool asDecimal) {
    const Instrument& instrument = series.instrument();
    const int decimals = instrument.decimals;
    if (field == "f43") return price(quote.price, decimals, asDecimal);
    if (field == "f57") return json(instrument.id.code);
    if (field == "f58") return json(instrument.name);
    if (field == "f59") return json(decimals);
    if (field == "f60") return price(quote.prevClose, decimals, asDecimal);
    if (field == "f170") return percent(quote.changePercent(), asDecimal);
    return nullptr;
}

// The service's envelope: "rc" 0 and the payload under "data".
std::string envelope(json data) {
    return json{{"rc", 0}, {"rt", 4}, {"svr", 181669437}, {"lt", 1}, {"full", 1}, {"data", std::move(data)}}.dump();
}

} // namespace

std::string quoteListReply(const Query& query, MarketData& market, LocalTime now) {
    const std::vector<std::string> ids = query.list("secids");
    const std::vector<std::string> fields = query.list("fields");
    // An absent fltt compares unequal to "2", so scaled whole numbers are the default.
    const bool asDecimal = query.get("fltt") == "2";
    json diff = json::array();
    for (const std::string& text : ids) {
        const auto id = SecurityId::parse(text);
        const auto series = id ? market.series(*id, now) : std::nullopt;
        const auto quote = series ? series->latest() : std::nullopt;
        // One test covers a malformed id, an unknown security and a series with no quote yet,
        // because each step passes an empty optional on to the next.
        if (!quote) {
            continue;
        }
        json record = json::object();
        for (const std::string& field : fields) {
            if (json value = quoteField(field, *series, *quote, asDecimal); !value.is_null()) {
                record[field] = std::move(value);
            }
        }
        diff.push_back(std::move(record));
    }
    // The size must be read before `diff` is moved into `data` below. It counts the records
    // produced, not the ids requested.
    json data{{"total", diff.size()}};
    if (!diff.empty()) {
        data["diff"] = std::move(diff);
    }
    return envelope(std::move(data));
}

std::string singleQuoteReply(const Query& query, MarketData& market, LocalTime now) {
    const std::string_view text = query.require("secid");
    const auto id = SecurityId::parse(text);
    // A malformed id is the caller's error and throws; a well-formed one that has no quote gets a
    // null payload further down.
    if (!id) {
        throw std::invalid_argument("secid must read MARKET.CODE, got \"" + std::string(text) + "\"");
    }
    const std::vector<std::string> fields = query.list("fields");
    const bool asDecimal = query.get("fltt") == "2";
    const auto series = market.series(*id, now);
    const auto quote = series ? series->latest() : std::nullopt;
    if (!quote) {
        return envelope(nullptr);
    }
    json data = json::object();
    for (const std::string& field : fields) {
        // The value is tested before the assignment because data[field] would create the key even
        // for an unsupported field.
        if (json value = stockField(field, *series, *quote, asDecimal); !value.is_null()) {
            data[field] = std::move(value);
        }
    }
    return envelope(std::move(data));
}

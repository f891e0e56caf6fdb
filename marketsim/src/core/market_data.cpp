/*
 * Turns an id and a time into a price series, resolving the instrument first because its calendar
 * fixes the day the walk must reach.
 */
#include "core/market_data.h"

#include <algorithm>

std::optional<PriceSeries> MarketData::series(const SecurityId& id, LocalTime now) {
    auto instrument = Instrument::resolve(id, catalogue_);
    if (!instrument) {
        return std::nullopt;
    }
    const int today = instrument->calendar->indexOnOrBefore(now.date);
    const auto walk = walks_.walk(*instrument, std::max(0, today));
    return PriceSeries(std::move(*instrument), walk, now);
}

#include "core/market_data.h"

#include <algorithm>

std::optional<PriceSeries> MarketData::series(const SecurityId& id, LocalTime now) {
    auto instrument = Instrument::resolve(id, catalogue_);
    if (!instrument) {
        return std::nullopt;
    }
    const auto walk = walks_.walk(*instrument, std::max(0, PriceSeries::lastIndexAt(now)));
    return PriceSeries(std::move(*instrument), walk, now);
}

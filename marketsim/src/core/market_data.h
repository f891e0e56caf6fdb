#pragma once

#include "core/catalogue.h"
#include "core/kline_texts.h"
#include "core/price_series.h"
#include "core/security_id.h"
#include "core/sim_clock.h"
#include "core/walk_cache.h"

#include <optional>

// What every reply draws on: the catalogue, and the daily walks and kline texts of the securities
// asked about.
class MarketData {
public:
    const Catalogue& catalogue() const { return catalogue_; }

    // The prices of `id` as seen at `now`; nothing for an id of no known market or code shape.
    std::optional<PriceSeries> series(const SecurityId& id, LocalTime now);
    KlineTextCache& klineTexts() { return klineTexts_; }

private:
    Catalogue catalogue_;
    WalkCache walks_;
    KlineTextCache klineTexts_;
};

#pragma once

#include "core/catalogue.h"
#include "core/instrument_kind.h"
#include "core/security_id.h"
#include "core/trading_calendar.h"

#include <cstdint>
#include <optional>
#include <string>

// Everything the price model needs to know about one security.
struct Instrument {
    SecurityId id;
    std::string name;
    InstrumentKind kind = InstrumentKind::Share;
    AssetClass assetClass = AssetClass::BroadEquity;
    const TradingCalendar* calendar = &TradingCalendar::weekdays();
    double level = 1;        // the price on the walk's anchor day, near today
    double drift = 0;        // yearly rise of the log price's trend line
    double volatility = 0;   // daily standard deviation of log returns
    int decimals = 2;        // prices are whole multiples of 10^-decimals
    double dailyAmount = 0;  // typical amount traded per day, in yuan
    std::uint64_t seed = 0;  // from the security id's text

    // The catalogue's entry when it has one; otherwise the kind follows from the market number and
    // the shape of the code ("1.6xxxxx" a Shanghai share, "0.399xxx" a Shenzhen index, …). Nothing
    // for an id of no known market, or a code that market does not use.
    static std::optional<Instrument> resolve(const SecurityId& id, const Catalogue& catalogue);
};

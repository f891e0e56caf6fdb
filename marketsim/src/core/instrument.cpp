#include "core/instrument.h"

#include "core/seeded_noise.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

bool allDigits(const std::string& code, std::size_t length) {
    return code.size() == length &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool allUpper(const std::string& code) {
    return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isupper(c) != 0; });
}

std::optional<InstrumentKind> kindByShape(const SecurityId& id) {
    const std::string& code = id.code;
    switch (id.market) {
    case 0:  // Shenzhen: 399xxx and 98xxxx indices (and 899050 of the Beijing exchange), 15/16 funds
        if (!allDigits(code, 6)) {
            return std::nullopt;
        }
        if (code.starts_with("399") || code.starts_with("98") || code.starts_with("899")) {
            return InstrumentKind::Index;
        }
        return code.starts_with("15") || code.starts_with("16") ? InstrumentKind::Etf : InstrumentKind::Share;
    case 1:  // Shanghai: 000xxx indices, 5xxxxx funds
        if (!allDigits(code, 6)) {
            return std::nullopt;
        }
        if (code.starts_with("000")) {
            return InstrumentKind::Index;
        }
        return code.starts_with('5') ? InstrumentKind::Etf : InstrumentKind::Share;
    case 2:  // CSI indices
        return code.size() == 6 ? std::optional(InstrumentKind::Index) : std::nullopt;
    case 100:  // world indices
    case 124:  // Hong Kong indices
        return InstrumentKind::Index;
    case 116:  // Hong Kong shares
        return allDigits(code, 5) ? std::optional(InstrumentKind::Share) : std::nullopt;
    case 105:
    case 106:
    case 107:  // US shares
        return allUpper(code) && code.size() <= 5 ? std::optional(InstrumentKind::Share) : std::nullopt;
    case 150:  // over-the-counter funds
        return allDigits(code, 6) ? std::optional(InstrumentKind::OtcFund) : std::nullopt;
    case 119:
    case 120:
    case 133:  // currency pairs
        return allUpper(code) && code.size() == 6 ? std::optional(InstrumentKind::Fx) : std::nullopt;
    case 101:
    case 102:
    case 103:
    case 104:  // overseas futures
        return InstrumentKind::Commodity;
    case 220:  // China's financial futures: T… are treasury bond futures
        return code.starts_with('T') ? InstrumentKind::BondFuture : InstrumentKind::Commodity;
    default:
        return std::nullopt;
    }
}

struct KindTraits {
    double lowLevel;
    double highLevel;
    int decimals;
    double dailyAmount;
    AssetClass assetClass;  // unless the catalogue says otherwise
};

KindTraits traitsOf(InstrumentKind kind, int market) {
    switch (kind) {
    case InstrumentKind::Index:
        return {1000, 12000, 2, 4.5e11, AssetClass::BroadEquity};
    case InstrumentKind::Share:
        if (market == 116) {
            return {1, 300, 2, 8.0e8, AssetClass::SingleShare};
        }
        return market >= 105 ? KindTraits{10, 500, 2, 3.0e9, AssetClass::SingleShare}
                             : KindTraits{3, 80, 2, 6.0e8, AssetClass::SingleShare};
    case InstrumentKind::Etf:
        return {0.6, 5, 3, 4.0e8, AssetClass::BroadEquity};
    case InstrumentKind::OtcFund:
        return {0.8, 4, 3, 0, AssetClass::BroadEquity};
    case InstrumentKind::Fx:
        return {1, 10, 4, 0, AssetClass::Currency};
    case InstrumentKind::Commodity:
        return {10, 3000, 2, 2.0e10, AssetClass::Commodity};
    case InstrumentKind::BondFuture:
        return {95, 110, 3, 5.0e10, AssetClass::Bond};
    }
    return {1, 10, 2, 0, AssetClass::BroadEquity};
}

// Long-run figures near those of the real markets, 2010 on.
struct ClassFigures {
    double annualReturn;      // compound, what a holder earns a year over the long run
    double annualVolatility;  // of daily log returns, annualised
};

ClassFigures figuresOf(AssetClass assetClass) {
    switch (assetClass) {
    case AssetClass::BroadEquity:
        return {0.06, 0.22};
    case AssetClass::SectorEquity:
        return {0.07, 0.28};
    case AssetClass::SingleShare:
        return {0.06, 0.35};
    case AssetClass::Bond:
        return {0.035, 0.03};
    case AssetClass::Gold:
        return {0.07, 0.15};
    case AssetClass::Commodity:
        return {0.02, 0.30};
    case AssetClass::Currency:
        return {0.01, 0.06};
    }
    return {0, 0.2};
}

} // namespace

std::optional<Instrument> Instrument::resolve(const SecurityId& id, const Catalogue& catalogue) {
    const std::string text = id.text();
    const CatalogueEntry* entry = catalogue.find(text);
    const std::optional<InstrumentKind> kind = entry ? std::optional(entry->kind) : kindByShape(id);
    if (!kind) {
        return std::nullopt;
    }
    const KindTraits traits = traitsOf(*kind, id.market);
    Instrument instrument;
    instrument.id = id;
    instrument.name = entry ? entry->name : id.code;
    instrument.kind = *kind;
    instrument.assetClass = entry ? entry->assetClass.value_or(traits.assetClass) : traits.assetClass;
    instrument.calendar = &TradingCalendar::ofMarket(id.market);
    instrument.seed = seeded_noise::fnv1a(text);
    // Log-uniform between the kind's bounds, so cheap and dear securities are equally common.
    const double spread = std::log(traits.highLevel / traits.lowLevel);
    instrument.level = entry && entry->level > 0
                           ? entry->level
                           : traits.lowLevel * std::exp(spread * seeded_noise::uniform(instrument.seed, 1));
    const ClassFigures figures = figuresOf(instrument.assetClass);
    // The trend is one of the log price, so its slope is the log of the compound return: closes
    // measured over years earn that, while the mean of the price would rise by σ²/2 more.
    instrument.drift = std::log1p(figures.annualReturn);
    instrument.volatility = figures.annualVolatility / std::sqrt(instrument.calendar->daysPerYear());
    instrument.decimals = traits.decimals;
    instrument.dailyAmount = traits.dailyAmount * std::exp(0.5 * seeded_noise::normal(instrument.seed, 2));
    return instrument;
}

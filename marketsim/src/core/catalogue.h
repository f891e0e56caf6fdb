#pragma once

#include "core/instrument_kind.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One security the simulator knows by name, as its search suggestions list it.
struct CatalogueEntry {
    std::string quoteId;   // security id, "1.600519"
    std::string code;      // the part after "."
    std::string name;
    InstrumentKind kind;
    std::string classify;  // "AStock", "23", "HK", "UsStock", "Fund", "OTCFUND" or "Index"
    std::string typeName;  // "沪A", "指数", …
    double level = 0;      // the price today; 0 lets the id choose one
    std::optional<AssetClass> assetClass;  // when it differs from the kind's usual one
};

// The built-in securities: the dashboard's instruments, indices, A shares, Hong Kong and US
// shares, ETFs and over-the-counter funds.
class Catalogue {
public:
    Catalogue();

    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    const CatalogueEntry* find(std::string_view quoteId) const;
    // Entries whose code starts with `input` or whose name contains it (ASCII letters compared
    // without case, spaces ignored on both sides), code matches first, each in catalogue order;
    // at most `limit`. An input of only spaces matches nothing.
    std::vector<const CatalogueEntry*> search(std::string_view input, std::size_t limit) const;

private:
    std::vector<CatalogueEntry> entries_;
    std::unordered_map<std::string, std::size_t> byQuoteId_;
};

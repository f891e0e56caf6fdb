#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Where a security the asset search keeps trades: its market number (before the "." of its id),
// the market's name and the currency it prices in.
struct SecurityMarket {
    int number;
    const char* name;      // "CN", "HK" or "US"
    const char* currency;  // "CNY", "HKD" or "USD"
};

// The markets of the classes the asset search keeps (A shares, STAR shares, listed and
// over-the-counter funds, Hong Kong and US shares).
std::span<const SecurityMarket> searchedMarkets();

// A security id as the market-data service takes it: a market number, ".", then 1 to 12 letters,
// digits or "_". Ids go into its queries unencoded, so nothing else may pass.
bool isSecurityId(std::string_view text);

// The market of an id an asset may hold: a security id whose market number is one of
// searchedMarkets(), written without leading zeros; nothing for any other text.
std::optional<SecurityMarket> heldSecurityMarket(std::string_view text);

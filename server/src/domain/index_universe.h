#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The index universe as an import file gives it (the format is in the README): every index with
// its information, list figures, constituents and tracking funds.

// The list's ten figures, under the keys the index list sends them by.
inline constexpr std::array<const char*, 10> listFigureKeys = {
    "ljyysrtbzs", "ljjlytbzs", "jdyysrtbzs", "jdyysrhbzs", "jdjlytbzs", "jdjlyhbzs", "roe", "mlrl", "jlrl", "fzl"};
// A constituent's ten figures, the same measures as the list's under the constituents' own keys.
inline constexpr std::array<const char*, 10> constituentFigureKeys = {
    "ljyysrtbzzl", "ljjlrtbzzl", "djyysrtbzzl", "djyysrhbzzl", "djjlrtbzzl", "djjlrhbzzl", "jzcsyl", "mll", "jll", "fzl"};
// What an index tracks; strategies pick the sector indices by it.
inline constexpr std::array<const char*, 6> indexCategories = {"broad", "sector", "theme", "bond", "overseas",
                                                               "commodity"};
// At most this many constituents are kept per index: the top of the index by weight.
inline constexpr std::size_t maxConstituents = 100;

using Figures = std::array<std::optional<double>, 10>;

struct IndexConstituent {
    std::string stockName;
    std::string stockCode;
    std::optional<std::string> baogaoqi;  // report period
    std::optional<double> weight;         // percent of the index
    Figures figures;                      // in the order of constituentFigureKeys
};

struct IndexFund {
    std::string name;
    std::string code;
    std::optional<double> xsCost;  // total fee rate, percent
    std::optional<double> guimo;   // size, 亿
    std::optional<std::string> type;
};

struct IndexRecord {
    long long bdid = 0;
    std::string code;
    std::string provider;
    std::string name;
    std::string secid;  // the security whose daily closes are the index's prices
    std::string category;
    std::string changeType;  // when it is rebalanced
    std::string site;
    std::string digest;
    std::string hangyeData;  // JSON text: [{"name": …, "value": percent}, …]
    std::optional<std::string> zxbgq;  // report period of the list figures
    Figures figures;                   // in the order of listFigureKeys
    std::vector<IndexConstituent> constituents;
    std::vector<IndexFund> funds;
};

// An import file that cannot be loaded; the text names the entry and the field.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks a whole import file; throws ImportError at the first fault.
std::vector<IndexRecord> parseIndexUniverse(const std::string& fileText);

// The security ids an asset may hold: every suggestion the real simulator gives for the classes
// the asset search keeps is one, in the market the server prices it in. Ids refused are in the
// asset form's table (jizhang_assets_test.cpp).

#include "test_services.h"

#include "domain/security_id.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>

namespace {

using nlohmann::json;

TEST(SecurityIdTest, EverySuggestionOfTheKeptClassesIsHeldInItsClassesMarket) {
    const TempDir root;
    ChildProcess marketsim(marketsimProgram(), {"--listen", "127.0.0.1:0"}, {}, root.path());
    const HttpClient simulator(marketsim.waitUntilListening());
    // The classes the search keeps, as the desktop client's asset search does, with the market
    // each is priced in.
    const std::map<std::string, std::string> marketOfClass{{"AStock", "CN"}, {"23", "CN"},     {"Fund", "CN"},
                                                           {"OTCFUND", "CN"}, {"HK", "HK"}, {"UsStock", "US"}};

    // Every code starts with a digit or a letter: one search for each finds the whole catalogue.
    std::set<std::string> seen;
    std::map<std::string, int> perClass;
    for (const char first : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const std::string target = "/api/suggest/get?type=14&count=500&input=" + std::string(1, first);
        const json reply = json::parse(simulator.get(target).body);
        const json& records = reply.at("QuotationCodeTable").at("Data");
        for (const json& record : records.is_array() ? records : json::array()) {
            const std::string classify = record.at("Classify");
            const auto kept = marketOfClass.find(classify);
            if (kept == marketOfClass.end() || record.at("SecurityTypeName") == "指数" ||
                !seen.insert(record.at("QuoteID").get<std::string>()).second) {
                continue;
            }
            const std::string quoteId = record.at("QuoteID");
            ++perClass[classify];
            const auto market = heldSecurityMarket(quoteId);
            ASSERT_TRUE(market) << quoteId << " of " << classify;
            EXPECT_EQ(market->name, kept->second) << quoteId << " of " << classify;
        }
    }
    for (const auto& [classify, market] : marketOfClass) {
        EXPECT_GT(perClass[classify], 0) << "no suggestion of " << classify;
    }
}

} // namespace

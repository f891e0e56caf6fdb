// The demo index universe that `lanxi-server --dev` loads: what a user browsing it should see.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// A missing or malformed file makes the parse throw, and a missing "indices" key makes at() throw,
// so the tests fail instead of looping over nothing.
json demoIndices() {
    std::ifstream file(LANXI_SEED_INDICES);
    return json::parse(file).at("indices");
}

// The reference points into the caller's array, which must outlive it. An unknown code throws;
// with duplicates the first entry wins.
const json& indexOf(const json& indices, const std::string& code) {
    for (const json& index : indices) {
        if (index.at("code") == code) {
            return index;
        }
    }
    throw std::runtime_error("no index " + code);
}

// The day is taken in UTC. Zero padding makes plain string comparison follow date order, and the
// buffer fits ten characters plus the terminator.
std::string today() {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    return text;
}

// An exchange's own indices list only its shares: Shanghai codes start with 6, STAR with 688,
// Shenzhen with 0 or 3, ChiNext with 30.
TEST(DemoIndicesTest, ConstituentsBelongToTheIndexsOwnMarket) {
    struct Case {
        std::string code;
        std::vector<std::string> prefixes;
    };
    const std::vector<Case> cases{{"000016", {"6"}},      {"000001", {"6"}},      {"000010", {"6"}},
                                  {"000015", {"6"}},      {"000688", {"688"}},    {"399001", {"0", "3"}},
                                  {"399330", {"0", "3"}}, {"399006", {"30"}},     {"399673", {"30"}}};
    const json indices = demoIndices();
    for (const Case& c : cases) {
        const json& constituents = indexOf(indices, c.code).at("constituents");
        // Without this check an empty list would pass, as the loop below would have nothing to
        // test.
        EXPECT_FALSE(constituents.empty()) << c.code;
        for (const json& row : constituents) {
            const std::string code = row.at("stock_code");
            // One matching prefix is enough. rfind from position 0 can match only at the start, so
            // "300001" fits "30" but "600300" does not.
            const bool belongs = std::any_of(c.prefixes.begin(), c.prefixes.end(),
                                             [&](const std::string& prefix) { return code.rfind(prefix, 0) == 0; });
            EXPECT_TRUE(belongs) << c.code << " lists " << code << " " << row.at("stock_name").get<std::string>();
        }
    }
}

// Indices publish at different times; none reports a quarter that has not ended, and the
// constituents carry their index's period.
TEST(DemoIndicesTest, ReportPeriodsVaryByIndexAndNoneIsInTheFuture) {
    const std::set<std::string> quarterEnds{"-03-31", "-06-30", "-09-30", "-12-31"};
    const std::string now = today();
    std::set<std::string> periods;
    for (const json& index : demoIndices()) {
        // An index without a period is skipped whole, its constituents included.
        if (index.at("zxbgq").is_null()) {
            continue;
        }
        const std::string period = index.at("zxbgq");
        periods.insert(period);
        // Cutting off the four-digit year leaves the part to look up: "2024-09-30" gives "-09-30".
        EXPECT_TRUE(quarterEnds.count(period.substr(4))) << period;
        // The comparison is strict, so a quarter ending today still counts as not ended.
        EXPECT_LT(period, now) << index.at("name").get<std::string>();
        for (const json& row : index.at("constituents")) {
            EXPECT_EQ(row.at("baogaoqi"), period) << index.at("name").get<std::string>();
        }
    }
    // The set drops repeats, so this needs two different periods, not just two indices that have
    // one.
    EXPECT_GE(periods.size(), 2u);
}

}  // namespace

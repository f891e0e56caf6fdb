// What the simulated clock changes: minutes of trading, the latest price and turnover.

#include "marketsim_at.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;

namespace {

// Starts the simulated market at chosen moments and checks what a client reads from its JSON
// answers: fund-flow minutes, latest prices, daily bars and turnover. Records come as
// comma-separated text, so small helpers cut out one field, and others fetch a quote value or add
// up the turnover. A simulator gets its moment when it is built, so a test that compares two
// moments builds two, and both must give the same figures for a day they share.
std::string firstField(const json& text) {
    const std::string s = text.get<std::string>();
    return s.substr(0, s.find(','));
}

// Each pass drops the text up to and including the next comma, so position 0 is the first field:
// for "a,b,c" and 2, first "b,c" and then "c" remains. The position must exist: without a comma,
// npos + 1 wraps to 0, the text stays whole and the last field comes back.
std::string field(const json& text, int position) {
    std::string s = text.get<std::string>();
    for (int i = 0; i < position; ++i) {
        s = s.substr(s.find(',') + 1);
    }
    return s.substr(0, s.find(','));
}

// Takes the first entry of the answer, as a single secid is asked for; get throws if the value is
// not a number, which fails the test.
double quoteOf(const MarketsimAt& sim, const std::string& secid, const char* key) {
    return sim.getJson(client_request::quotes(secid))["data"]["diff"][0][key].get<double>();
}

double turnover(const MarketsimAt& sim) {
    const json diff = sim.getJson(client_request::turnover())["data"]["diff"];
    return diff[0]["f6"].get<double>() + diff[1]["f6"].get<double>();
}

struct SessionCase {
    std::string name;
    std::string now;
    std::string session;  // the day whose minutes are answered
    std::size_t minutes;
    std::string lastBar;  // time of the last fund-flow record
};

// GoogleTest finds this by argument-dependent lookup and prints the moment in its messages instead
// of the bytes of the struct.
void PrintTo(const SessionCase& c, std::ostream* out) {
    *out << c.now;
}

class FundFlowMinutesTest : public testing::TestWithParam<SessionCase> {};

// One record per minute traded today; before the open and on a weekend, the last session whole,
// the very records that session ended with.
TEST_P(FundFlowMinutesTest, OneRecordPerMinuteOfTheSessionShown) {
    const SessionCase& c = GetParam();
    const MarketsimAt sim(c.now);
    const json klines = sim.getJson(client_request::fundFlows())["data"]["klines"];
    // Fatal, because front() and back() below need at least one record.
    ASSERT_EQ(klines.size(), c.minutes);
    // A minute is stamped with its end, so the day starts at 09:31 and 09:30 has no record yet. By
    // 10:00 there are 30 records, by 11:30 there are 120, and by 13:30 there are 120 + 30 = 150.
    EXPECT_EQ(firstField(klines.front()), c.session + " 09:31");
    EXPECT_EQ(firstField(klines.back()), c.session + " " + c.lastBar);
    // The first ten characters of the moment are its date; when the session shown is an earlier
    // day, a simulator set after that day's close must give equal records.
    if (c.session != c.now.substr(0, 10)) {
        EXPECT_EQ(klines, MarketsimAt(c.session + " 15:30").getJson(client_request::fundFlows())["data"]["klines"]);
    }
    for (const json& kline : klines) {
        for (const int position : {1, 2, 5}) {
            const std::string value = field(kline, position);
            ASSERT_NO_THROW(std::stod(value)) << kline;
            EXPECT_TRUE(value.ends_with(".0")) << kline;  // whole yuan
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, FundFlowMinutesTest,
    testing::Values(SessionCase{"BeforeTheOpen", "2024-03-06 09:29", "2024-03-05", 240, "15:00"},
                    SessionCase{"AtTheOpen", "2024-03-06 09:30", "2024-03-05", 240, "15:00"},
                    SessionCase{"AtTen", "2024-03-06 10:00", "2024-03-06", 30, "10:00"},
                    SessionCase{"LunchBreak", "2024-03-06 12:15", "2024-03-06", 120, "11:30"},
                    SessionCase{"Afternoon", "2024-03-06 13:30", "2024-03-06", 150, "13:30"},
                    SessionCase{"AfterTheClose", "2024-03-06 15:30", "2024-03-06", 240, "15:00"},
                    SessionCase{"Saturday", "2024-03-09 10:00", "2024-03-08", 240, "15:00"},
                    SessionCase{"Sunday", "2024-03-10 14:00", "2024-03-08", 240, "15:00"},
                    SessionCase{"MondayBeforeTheOpen", "2024-03-11 08:00", "2024-03-08", 240, "15:00"}),
    [](const testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

TEST(MarketsimSessionTest, LatestPriceLeavesThePreviousCloseAtTheOpenAndEndsAtTheDaysClose) {
    const std::string secid = "1.000300";
    const std::string today = "20240306";
    const MarketsimAt afterClose("2024-03-06 15:30");
    const json bars = afterClose.getJson(client_request::dailyKlines(secid, "20240305", today, 10))["data"]["klines"];
    // Fatal, because both bars are indexed below; the first is the 5th, the second the 6th.
    ASSERT_EQ(bars.size(), 2u);
    const double previousClose = std::stod(field(bars[0], 2));
    const double close = std::stod(field(bars[1], 2));

    const MarketsimAt beforeOpen("2024-03-06 09:00");
    EXPECT_DOUBLE_EQ(quoteOf(beforeOpen, secid, "f2"), previousClose);
    EXPECT_EQ(quoteOf(beforeOpen, secid, "f3"), 0.0);
    // Before the open today has no bar yet.
    EXPECT_EQ(beforeOpen.getJson(client_request::dailyKlines(secid, today, today, 10))["data"], nullptr);

    EXPECT_DOUBLE_EQ(quoteOf(afterClose, secid, "f2"), close);
    // Percent with two decimals: from 3500 to 3535 the ratio 0.01 becomes 100, is rounded, and
    // gives 1.00.
    const double change = std::round((close - previousClose) / previousClose * 10000) / 100;
    EXPECT_DOUBLE_EQ(quoteOf(afterClose, secid, "f3"), change);

    // On Saturday the latest price is Friday's close, with Friday's change.
    const MarketsimAt saturday("2024-03-09 11:00");
    const json friday = saturday.getJson(client_request::dailyKlines(secid, "20240308", "20240309", 10))["data"]["klines"];
    // The range covers Friday and Saturday, so a single bar also shows that Saturday has none.
    ASSERT_EQ(friday.size(), 1u);
    EXPECT_DOUBLE_EQ(quoteOf(saturday, secid, "f2"), std::stod(field(friday[0], 2)));
    EXPECT_DOUBLE_EQ(quoteOf(saturday, secid, "f3"), std::stod(field(friday[0], 8)));
}

TEST(MarketsimSessionTest, DuringTradingThePriceMovesByTheMinuteAndTodaysBarFollowsIt) {
    const MarketsimAt at1000("2024-03-06 10:00");
    const MarketsimAt at1001("2024-03-06 10:01");
    int moved = 0;
    for (const std::string secid : {"1.000300", "100.HSI", "1.600519", "1.510300", "133.USDCNH"}) {
        SCOPED_TRACE(secid);
        const double price = quoteOf(at1000, secid, "f2");
        moved += price != quoteOf(at1001, secid, "f2") ? 1 : 0;
        const json today = at1000.getJson(client_request::dailyKlines(secid, "20240306", "20240306", 1))["data"]["klines"];
        ASSERT_EQ(today.size(), 1u);
        // The bar of an unfinished day closes at the latest price, so both answers must come from
        // the same minute.
        EXPECT_DOUBLE_EQ(std::stod(field(today[0], 2)), price);
    }
    EXPECT_GE(moved, 4);  // a price may repeat by chance after rounding, not most of them
}

TEST(MarketsimSessionTest, TurnoverGrowsThroughTheDayAndIsZeroBeforeTheOpen) {
    EXPECT_EQ(turnover(MarketsimAt("2024-03-06 09:15")), 0.0);
    const double morning = turnover(MarketsimAt("2024-03-06 10:00"));
    const double afternoon = turnover(MarketsimAt("2024-03-06 14:00"));
    const double evening = turnover(MarketsimAt("2024-03-06 20:00"));
    EXPECT_GT(morning, 0.0);
    EXPECT_GT(afternoon, morning);
    EXPECT_GT(evening, afternoon);
    // A whole day of both markets is some thousands of 亿 yuan.
    EXPECT_GT(evening / 1e8, 2000.0);
    // Dividing by 1e8 turns yuan into 亿, so the bounds are 2e11 and 4e12 yuan.
    EXPECT_LT(evening / 1e8, 40000.0);
}

} // namespace

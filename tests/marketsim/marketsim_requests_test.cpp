// The seven request kinds over HTTP, as the market data client sends them.

#include "marketsim_at.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using nlohmann::json;

namespace {

// Wednesday 6 March 2024, mid-morning: the market is open.
const std::string midMorning = "2024-03-06 10:00";

// 34 ids. The quotes test below expects this number plus one, so a change to the list must change
// that count too.
const std::string dashboardIds =
    "2.930050,1.000300,0.399006,124.HSTECH,100.HSI,1.000905,0.399303,1.000688,0.399296,1.000698,1.000922,"
    "1.000932,1.000991,1.000993,0.980017,0.399808,0.399967,0.899050,0.399812,220.TM,100.NDX,100.SPX,"
    "100.SENSEX,100.VNINDEX,100.N225,100.KS11,100.BVSP,100.GDAXI,101.GC00Y,102.CL00Y,100.UDI,133.USDCNH,"
    "103.TY00Y,104.CN00Y";

// Splits at commas and keeps empty fields: "a,,b" gives three, and an empty text gives one empty
// field. The count of fields can therefore be checked exactly.
std::vector<std::string> fields(const std::string& kline) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Has no end condition; the return inside ends it once no comma is left.
    for (std::size_t comma = kline.find(','); ; comma = kline.find(',', start)) {
        // For the last field comma is npos, and the huge length that results is cut by substr to
        // the rest of the text.
        out.push_back(kline.substr(start, comma - start));
        if (comma == std::string::npos) {
            return out;
        }
        start = comma + 1;
    }
}

// One simulator, fixed at mid-morning, serves every test of the suite, so these tests must not
// change its state. Tests that need another moment or a second process start a MarketsimAt of
// their own.
class MarketsimRequestsTest : public testing::Test {
protected:
    // A pointer, not a static object, so the simulator starts just before the suite's first test
    // and ends after its last.
    static void SetUpTestSuite() { sim = new MarketsimAt(midMorning); }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
    static MarketsimAt* sim;
};

MarketsimAt* MarketsimRequestsTest::sim = nullptr;

TEST_F(MarketsimRequestsTest, EveryClientRequestTextIsAnsweredWithItsPayload) {
    struct Case {
        std::string target;
        std::string payload;
        std::string contentType;
    };
    // The content type is compared as exact text, spaces and letter case included. The northbound
    // reply is labelled as plain text and yet must parse as JSON.
    const std::vector<Case> cases = {
        {client_request::quotes("1.000300"), "data", "application/json; charset=utf-8"},
        {client_request::turnover(), "data", "application/json; charset=utf-8"},
        {client_request::fundFlows(), "data", "application/json; charset=utf-8"},
        {client_request::price("1.000300"), "data", "application/json; charset=utf-8"},
        {client_request::dailyKlines("1.000300", "20240201", "20240306", 1000), "data",
         "application/json; charset=utf-8"},
        {client_request::northbound(), "result", "text/plain;charset=UTF-8"},
        {client_request::suggestions("%E6%B2%AA%E6%B7%B1%20300"), "QuotationCodeTable",
         "application/json; charset=utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpResponse response = sim->get(c.target);
        // Stops here on a refusal, so that an error body is shown as it is and not handed to the
        // JSON parser.
        ASSERT_EQ(response.status, 200) << response.body;
        EXPECT_EQ(response.headers.at("content-type"), c.contentType);
        const json body = json::parse(response.body);
        ASSERT_TRUE(body.contains(c.payload));
        EXPECT_FALSE(body[c.payload].is_null());
    }
}

// Compares whole bodies as text, so the order of keys and the way numbers are written must also
// repeat. The twin shares no memory with the first simulator, which shows that the figures do not
// depend on what was asked before.
TEST_F(MarketsimRequestsTest, TheSameRequestGivesTheSameBodyEvenFromAnotherProcess) {
    const MarketsimAt twin(midMorning);
    for (const std::string& target :
         {client_request::quotes(dashboardIds), client_request::turnover(), client_request::fundFlows(),
          client_request::price("116.00700"), client_request::dailyKlines("100.HSI", "0", "20500101", 1000),
          client_request::northbound()}) {
        SCOPED_TRACE(target);
        const std::string first = sim->get(target).body;
        EXPECT_EQ(sim->get(target).body, first);
        EXPECT_EQ(twin.get(target).body, first);
    }
}

TEST_F(MarketsimRequestsTest, QuotesCoverEveryDashboardIdWithNumbersAndLeaveOutUnknownOnes) {
    // The bad ids stand before the good 0.000001, so a reply that stopped at the first bad one
    // would lose it and fail the count.
    const json diff = sim->getJson(client_request::quotes(dashboardIds + ",999.ABC,1.ABCDEF,oops,,0.000001"))["data"]["diff"];
    std::set<std::string> codes;
    for (const json& quote : diff) {
        codes.insert(quote["f12"].get<std::string>());
        // The type is tested first because get<double>() throws on a text value, which would end
        // the test without showing the quote.
        EXPECT_TRUE(quote["f2"].is_number() && quote["f2"].get<double>() > 0) << quote;
        EXPECT_TRUE(quote["f3"].is_number()) << quote;
        EXPECT_LT(std::abs(quote["f3"].get<double>()), 11.0) << quote;
    }
    EXPECT_EQ(diff.size(), 35u);  // the 34 dashboard ids and 0.000001; the malformed three left out
    EXPECT_TRUE(codes.contains("USDCNH"));
    EXPECT_TRUE(codes.contains("000001"));
    EXPECT_FALSE(codes.contains("ABC"));
}

TEST_F(MarketsimRequestsTest, QuotesWithNoKnownIdHaveDataButNoDiff) {
    for (const std::string& secids : {std::string("999.XYZ,abc"), std::string()}) {
        const json body = sim->getJson(client_request::quotes(secids));
        ASSERT_TRUE(body.contains("data")) << body;
        EXPECT_FALSE(body["data"].contains("diff")) << body;
    }
}

// The bounds are wide because the levels are simulated: they catch a wrong scale or a swapped
// instrument, not a small drift.
TEST_F(MarketsimRequestsTest, DashboardLevelsArePlausible) {
    struct Range {
        std::string code;
        double low;
        double high;
    };
    const std::vector<Range> ranges = {{"000300", 2000, 6500}, {"HSI", 10000, 32000}, {"USDCNH", 6.4, 8.0},
                                       {"TM", 85, 125},        {"GC00Y", 1200, 4000}, {"CL00Y", 35, 140},
                                       {"UDI", 80, 130},       {"N225", 20000, 60000}};
    const json diff = sim->getJson(client_request::quotes(dashboardIds))["data"]["diff"];
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.code);
        // Matches on the code without its market number, so 220.TM is found as "TM". The first
        // match wins, which needs the listed codes to be unique among the dashboard ids.
        const auto quote = std::find_if(diff.begin(), diff.end(), [&](const json& q) { return q["f12"] == range.code; });
        // Must come before the dereference below, as the end iterator points to no quote.
        ASSERT_NE(quote, diff.end());
        EXPECT_GT((*quote)["f2"].get<double>(), range.low);
        EXPECT_LT((*quote)["f2"].get<double>(), range.high);
    }
}

// f43 carries the price as a whole number and f59 the decimals to divide by: 71950 with 4 decimals
// is 7.1950. The quote's f2 is already divided, so the two replies must meet after scaling.
TEST_F(MarketsimRequestsTest, SinglePriceIsScaledByTheDecimalsOfItsKindAndAgreesWithTheQuote) {
    struct Case {
        std::string secid;
        int decimals;
    };
    const std::vector<Case> cases = {{"1.000300", 2}, {"1.600519", 2}, {"116.00700", 2}, {"105.AAPL", 2},
                                     {"1.510300", 3}, {"0.159915", 3}, {"150.960100", 3}, {"133.USDCNH", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secid);
        const json data = sim->getJson(client_request::price(c.secid))["data"];
        // A value written as 3500.0 would pass the comparison of amounts below, but is refused
        // here.
        ASSERT_TRUE(data["f43"].is_number_integer()) << data;
        EXPECT_EQ(data["f59"], c.decimals);
        // The code stays a text, so the leading zeros of 00700 survive.
        EXPECT_EQ(data["f57"], c.secid.substr(c.secid.find('.') + 1));
        const json quote = sim->getJson(client_request::quotes(c.secid))["data"]["diff"][0];
        EXPECT_DOUBLE_EQ(data["f43"].get<double>() / std::pow(10, c.decimals), quote["f2"].get<double>());
    }
}

TEST_F(MarketsimRequestsTest, SinglePriceOfAnUnknownSecurityHasNullData) {
    const json body = sim->getJson(client_request::price("999.NOPE"));
    // The body is const, and operator[] on a const json needs the key to be present, so this check
    // has to come first.
    ASSERT_TRUE(body.contains("data"));
    EXPECT_TRUE(body["data"].is_null());
}

TEST_F(MarketsimRequestsTest, KlinesAreTheWeekdaysOfTheRangeOldestFirstWithTheLastLmtKept) {
    struct Case {
        std::string name;
        std::string begin;
        std::string end;
        int limit;
        std::vector<std::string> dates;
    };
    // The clock stands at 6 March 2024, which is why a range reaching to 2050 ends there. From 29
    // February to 5 March there are four trading days, and a limit of 2 keeps the 4th and 5th, not
    // the first two.
    const std::vector<Case> cases = {
        {"a week across a weekend", "20240229", "20240305", 1000,
         {"2024-02-29", "2024-03-01", "2024-03-04", "2024-03-05"}},
        {"lmt keeps the last days", "20240229", "20240305", 2, {"2024-03-04", "2024-03-05"}},
        {"a range ending in the future stops today", "20240305", "20500101", 100, {"2024-03-05", "2024-03-06"}},
        {"a weekend alone", "20240302", "20240303", 100, {}},
        {"a range before the first trading day", "20000101", "20041231", 100, {}},
        {"beg after end", "20240305", "20240301", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json data = sim->getJson(client_request::dailyKlines("1.000905", c.begin, c.end, c.limit))["data"];
        // With no day to show, the whole of data is null; it is not an object with an empty list.
        if (c.dates.empty()) {
            EXPECT_TRUE(data.is_null()) << data;
            continue;
        }
        std::vector<std::string> dates;
        for (const json& kline : data["klines"]) {
            dates.push_back(fields(kline.get<std::string>()).front());
        }
        EXPECT_EQ(dates, c.dates);
    }
}

TEST_F(MarketsimRequestsTest, KlinesOfShanghaiAndShenzhenSkipTheSpringFestivalAndThoseAbroadDoNot) {
    const auto datesOf = [](const std::string& secid) {
        std::vector<std::string> dates;
        const json data = sim->getJson(client_request::dailyKlines(secid, "20240207", "20240220", 1000))["data"];
        for (const json& kline : data["klines"]) {
            dates.push_back(fields(kline.get<std::string>()).front());
        }
        return dates;
    };
    // The range holds ten weekdays. Six of them, the 9th and the 12th to the 16th, are closed,
    // which leaves four.
    const std::vector<std::string> mainland = {"2024-02-07", "2024-02-08", "2024-02-19", "2024-02-20"};
    EXPECT_EQ(datesOf("1.000300"), mainland);
    // A fund of market 150 follows the same mainland calendar as the index.
    EXPECT_EQ(datesOf("150.960100"), mainland);
    EXPECT_EQ(datesOf("100.HSI"), (std::vector<std::string>{"2024-02-07", "2024-02-08", "2024-02-09", "2024-02-12",
                                                            "2024-02-13", "2024-02-14", "2024-02-15", "2024-02-16",
                                                            "2024-02-19", "2024-02-20"}));
}

TEST_F(MarketsimRequestsTest, KlinesFromTheStartHonourLmtAndCarryElevenSaneFields) {
    const json klines = sim->getJson(client_request::dailyKlines("0.399006", "0", "20500101", 1000))["data"]["klines"];
    ASSERT_EQ(klines.size(), 1000u);
    // At 10:00 the day is still under way, and its bar is already the last of the list.
    EXPECT_EQ(fields(klines.back().get<std::string>()).front(), "2024-03-06");
    for (const json& kline : klines) {
        const std::vector<std::string> f = fields(kline.get<std::string>());
        ASSERT_EQ(f.size(), 11u) << kline;
        // The order in the text is open, close, high, low: the close comes second, before the
        // high.
        const double open = std::stod(f[1]), close = std::stod(f[2]), high = std::stod(f[3]), low = std::stod(f[4]);
        ASSERT_TRUE(low > 0 && low <= std::min(open, close) && high >= std::max(open, close)) << kline;
    }
    // History does not change as days pass: the same days asked on a later date are equal.
    const MarketsimAt later("2024-06-03 16:00");
    // The range ends on 5 March, the day before the shared simulator's today. The bar of the 6th
    // is unfinished at 10:00 and would differ from the finished one that the later simulator
    // gives.
    const json again = later.getJson(client_request::dailyKlines("0.399006", "20230101", "20240305", 1000))["data"]["klines"];
    const json earlier = sim->getJson(client_request::dailyKlines("0.399006", "20230101", "20240305", 1000))["data"]["klines"];
    EXPECT_EQ(again, earlier);
}

TEST_F(MarketsimRequestsTest, NorthboundListsTheLast100TradingDaysNewestFirstBeforeTodaysClose) {
    const json data = sim->getJson(client_request::northbound())["result"]["data"];
    ASSERT_EQ(data.size(), 100u);
    EXPECT_EQ(data.front()["TRADE_DATE"], "2024-03-05 00:00:00");  // today's figures come after 15:00
    // Sorts after any date of a four-digit year, so the first comparison passes. Dates written
    // year first compare as text in the order of time.
    std::string previous = "9999";
    for (const json& day : data) {
        const std::string date = day["TRADE_DATE"].get<std::string>();
        // Strictly less, so a date listed twice fails as well as one out of order.
        EXPECT_LT(date, previous);
        EXPECT_EQ(date.substr(10), " 00:00:00");
        EXPECT_TRUE(day["NET_DEAL_AMT"].is_number());
        previous = date;
    }
    // 100 trading days back: the weekdays less New Year's Day and six days of the Spring Festival.
    EXPECT_EQ(data.back()["TRADE_DATE"], "2023-10-09 00:00:00");

    const MarketsimAt evening("2024-03-06 15:00");
    // The minute of the close itself already counts: at exactly 15:00 the day's own figures head
    // the list.
    EXPECT_EQ(evening.getJson(client_request::northbound())["result"]["data"][0]["TRADE_DATE"], "2024-03-06 00:00:00");
}

TEST_F(MarketsimRequestsTest, SuggestionsMatchCodePrefixOrNameAndKeepToCount) {
    struct Case {
        std::string name;
        std::string input;  // as the client encodes it
        int count;
        std::size_t atLeast;
        std::set<std::string> classes;  // every suggestion's Classify is one of these
        std::string first;              // QuoteID of the first suggestion, when it matters
    };
    const std::vector<Case> cases = {
        {"a full A-share code", "600519", 100, 1, {"AStock"}, "1.600519"},
        {"a STAR-market prefix", "688", 100, 10, {"23"}, ""},
        {"a Hong Kong name", "%E8%85%BE%E8%AE%AF", 100, 1, {"HK"}, "116.00700"},                // 腾讯
        {"a US ticker in lower case", "aapl", 100, 1, {"UsStock"}, "105.AAPL"},
        {"count limits the list", "ETF", 5, 5, {"Fund"}, ""},
        {"over-the-counter funds by name", "%E7%A8%B3%E5%81%A5%E5%80%BA%E5%88%B8", 100, 6, {"OTCFUND"}, ""},  // 稳健债券
        {"an index with a space typed", "%E6%B2%AA%E6%B7%B1%20300", 100, 3, {"Index", "Fund", "OTCFUND"}, "1.000300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = client_request::suggestions(c.input);
        // The 9 is the length of "count=100". Should the client's text ever lack it, find gives
        // npos and replace throws, so the case cannot pass with its count unused.
        target.replace(target.find("count=100"), 9, "count=" + std::to_string(c.count));
        const json data = sim->getJson(target)["QuotationCodeTable"]["Data"];
        ASSERT_TRUE(data.is_array()) << data;
        // Together with the next check this fixes the size where both numbers agree: the ETF case,
        // with 5 and 5, must give exactly five.
        EXPECT_GE(data.size(), c.atLeast);
        EXPECT_LE(data.size(), static_cast<std::size_t>(c.count));
        for (const json& record : data) {
            EXPECT_TRUE(c.classes.contains(record["Classify"].get<std::string>())) << record;
            for (const char* key : {"Name", "Code", "QuoteID", "SecurityTypeName"}) {
                EXPECT_TRUE(record[key].is_string()) << key << " in " << record;
            }
        }
        if (!c.first.empty()) {
            EXPECT_EQ(data[0]["QuoteID"], c.first);
        }
    }
    // Several securities may match a bare code without a market number; the index has to come
    // first.
    const json index = sim->getJson(client_request::suggestions("000300"))["QuotationCodeTable"]["Data"][0];
    EXPECT_EQ(index["SecurityTypeName"], "指数");
}

TEST_F(MarketsimRequestsTest, SuggestionsWithoutAMatchHaveNullData) {
    // An empty text or a lone space must count as no match, although an empty prefix would fit
    // every code.
    for (const std::string& input : {std::string("zzzzqqq"), std::string(), std::string("%20")}) {
        const json table = sim->getJson(client_request::suggestions(input))["QuotationCodeTable"];
        ASSERT_TRUE(table.contains("Data")) << input;
        EXPECT_TRUE(table["Data"].is_null()) << input;
    }
}

} // namespace

namespace {

TEST(MarketsimRequestLogTest, KeepsTheTargetsAndUserAgentsReceivedUntilCleared) {
    // Starts its own simulator, because the log gathers whatever a process receives and the shared
    // one would hold other tests' requests.
    const MarketsimAt sim("2024-03-06 10:00");
    const HttpClient client(sim.port());
    const std::string price = client_request::price("1.000300");
    client.get(price, {{"User-Agent", "Mozilla/5.0 test"}});
    client.get("/api/qt/stock/kline/get?secid=bad&klt=101");  // refused requests are logged too
    const json logged = sim.getJson("/_sim/requests")["requests"];
    // Exactly the two requests sent above: the read of the log must not appear in its own answer.
    ASSERT_EQ(logged.size(), 2u) << logged;
    EXPECT_EQ(logged[0]["target"], price);
    EXPECT_EQ(logged[0]["userAgent"], "Mozilla/5.0 test");
    EXPECT_EQ(logged[1]["target"], "/api/qt/stock/kline/get?secid=bad&klt=101");
    // The second request was sent without a User-Agent, which is logged as an empty text, not left
    // out.
    EXPECT_EQ(logged[1]["userAgent"], "");

    EXPECT_EQ(client.request("DELETE", "/_sim/requests", "", {}).status, 200);
    EXPECT_TRUE(sim.getJson("/_sim/requests")["requests"].empty());
}

} // namespace

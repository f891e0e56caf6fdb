// Kline replies built partly from cached texts of completed days read exactly as replies built
// from nothing, whatever ranges came before and however the simulated day moves on.

#include "core/history_replies.h"
#include "core/kline_texts.h"
#include "core/market_data.h"
#include "core/query.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string klineReply(MarketData& market, const std::string& secid, const std::string& range, LocalTime now) {
    return dailyKlinesReply(Query::parse("secid=" + secid + "&klt=101&fqt=1&" + range), market, now);
}

TEST(MarketsimKlineCacheTest, RepliesFromOneMarketEqualFreshOnesAsTheClockMovesOn) {
    const std::vector<std::string> ranges = {
        "beg=0&end=20500101&lmt=1000",       // the last 1000 days, today's included
        "beg=20230105&end=20230301&lmt=0",   // inside the days already cached
        "beg=0&end=20500101&lmt=0",          // all of them: the cached run widens to the first day
        "beg=20240301&end=20500101&lmt=0",   // a few days up to today
        "beg=20240306&end=20240306&lmt=0",   // the day that was today at first, alone
    };
    // Mid-session, later that day, the next morning (yesterday now over), the weekend, and Monday
    // before the open (Friday the last bar).
    const std::vector<std::string> moments = {"2024-03-06 10:00", "2024-03-06 14:00", "2024-03-07 10:00",
                                              "2024-03-09 12:00", "2024-03-11 09:00"};
    MarketData market;
    for (const std::string& moment : moments) {
        const LocalTime now = LocalTime::parse(moment);
        for (const char* secid : {"1.000300", "105.AAPL"}) {
            for (const std::string& range : ranges) {
                MarketData fresh;
                EXPECT_EQ(klineReply(market, secid, range, now), klineReply(fresh, secid, range, now))
                    << secid << " " << range << " at " << moment;
            }
        }
    }
}

TEST(MarketsimKlineCacheTest, TodaysKlineMovesIntradayAndYesterdaysIsItsCloseTheNextDay) {
    MarketData market;
    const std::string today = "beg=20240306&end=20240306&lmt=0";
    const std::string morning = klineReply(market, "1.000300", today, LocalTime::parse("2024-03-06 10:00"));
    const std::string close = klineReply(market, "1.000300", today, LocalTime::parse("2024-03-06 15:00"));
    const std::string nextDay = klineReply(market, "1.000300", today, LocalTime::parse("2024-03-07 10:00"));
    EXPECT_NE(morning, close);
    EXPECT_EQ(nextDay, close);
}

std::string textsOf(const PriceSeries& series, int first, int end) {
    std::string out;
    for (int index = first; index < end; ++index) {
        appendKline(out, series.bar(index), series.instrument());
        out.push_back(',');
    }
    return out;
}

TEST(MarketsimKlineCacheTest, KeepsTheRightTextsWhenRunsWidenBothWaysAndOthersAreDropped) {
    MarketData market;
    const LocalTime now = LocalTime::parse("2024-03-06 10:00");
    const PriceSeries index = *market.series(*SecurityId::parse("1.000300"), now);
    const PriceSeries share = *market.series(*SecurityId::parse("0.000001"), now);
    const int today = index.currentDay();
    KlineTextCache roomy;
    KlineTextCache tight(1);  // keeps only the security used last
    for (KlineTextCache* cache : {&roomy, &tight}) {
        for (const auto& [first, end] : std::vector<std::pair<int, int>>{
                 {today - 20, today - 15}, {today - 10, today}, {today - 30, today - 25}, {0, 3}, {today - 5, today}}) {
            for (const PriceSeries* series : {&index, &share}) {
                std::string out = "[";
                cache->append(out, *series, first, end);
                EXPECT_EQ(out, "[" + textsOf(*series, first, end)) << series->instrument().id.text() << " " << first;
            }
        }
    }
}

} // namespace

// The simulator's pure parts, where a direct call shows a fault more sharply than HTTP would.

#include "core/catalogue.h"
#include "core/civil_date.h"
#include "core/fixed_point.h"
#include "core/instrument.h"
#include "core/query.h"
#include "core/trading_calendar.h"
#include "core/walk_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

TEST(CivilDateTest, ReadsRealDatesOnlyAndWritesThemBack) {
    for (const std::string text : {"20050103", "20240229", "20241231", "19991231"}) {
        const auto date = CivilDate::parseCompact(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->iso(), text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2));
        EXPECT_EQ(CivilDate::parseIso(date->iso()), date);
    }
    // In order: no leap year, 31 April, month 13, day 0, too short, dashes, a sign and letters.
    // "+2024010" has the right length of eight, so a length check followed by a lenient number
    // parser would let it through.
    for (const std::string text : {"20230229", "20240431", "20241301", "20240100", "2024010", "2024-01-01",
                                   "+2024010", "abcdefgh"}) {
        EXPECT_FALSE(CivilDate::parseCompact(text)) << text;
    }
    // Weekdays count from Monday as 0. The date before 1970 matters because its day number is
    // negative, and the C++ remainder of a negative number is not positive.
    EXPECT_EQ(CivilDate::fromYmd(2024, 3, 6).weekday(), 2);  // a Wednesday
    EXPECT_EQ(CivilDate::fromYmd(1969, 12, 28).weekday(), 6);  // a Sunday before the epoch
}

TEST(TradingCalendarTest, WeekdaysAreNumberedInOrderAndWeekendsBelongToTheFridayBefore) {
    const TradingCalendar& calendar = TradingCalendar::weekdays();
    const CivilDate friday = CivilDate::fromYmd(2024, 3, 8);
    // Saturday and Sunday keep Friday's index and Monday, three days later, has the next one, so
    // indices run without gaps over weekends.
    const int index = calendar.indexOnOrBefore(friday);
    EXPECT_EQ(calendar.dateOf(index), friday);
    EXPECT_EQ(calendar.indexOnOrBefore(friday.plusDays(1)), index);
    EXPECT_EQ(calendar.indexOnOrBefore(friday.plusDays(2)), index);
    EXPECT_EQ(calendar.dateOf(index + 1), friday.plusDays(3));
    // The numbering starts at Monday 2005-01-03 with 0; an earlier date has no trading day before
    // it and gives -1.
    EXPECT_EQ(calendar.indexOnOrBefore(CivilDate::fromYmd(2005, 1, 2)), -1);
    EXPECT_EQ(calendar.indexOnOrBefore(CivilDate::fromYmd(2005, 1, 3)), 0);
    EXPECT_FALSE(calendar.isTradingDay(friday.plusDays(1)));
}

TEST(TradingCalendarTest, ElapsedMinutesFollowTheTwoSessions) {
    const std::map<std::string, int> cases = {{"00:00", 0},   {"09:30", 0},   {"09:31", 1},   {"11:30", 120},
                                              {"12:00", 120}, {"13:00", 120}, {"13:01", 121}, {"15:00", 240},
                                              {"23:59", 240}};
    for (const auto& [time, elapsed] : cases) {
        // "13:01" becomes 13 * 60 + 1 = 781 minutes since midnight, of which 121 were traded: 120
        // in the morning and one after the break.
        const int minute = std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3));
        EXPECT_EQ(trading_calendar::elapsedMinutes(minute), elapsed) << time;
    }
    // The way back from a count to a time. A bar is named after the minute it ends in, so bar 120
    // is 11:30, bar 121 is 13:01, and no bar is called 09:30 or 13:00.
    EXPECT_EQ(trading_calendar::barTime(1), "09:31");
    EXPECT_EQ(trading_calendar::barTime(120), "11:30");
    EXPECT_EQ(trading_calendar::barTime(121), "13:01");
    EXPECT_EQ(trading_calendar::barTime(240), "15:00");
}

TEST(QueryTest, ReadsBothCacheBustingFormsAndDecodesValues) {
    const Query withEquals = Query::parse("secid=1.000300&fields=f59%2Cf43&_=1709692800123");
    EXPECT_EQ(withEquals.get("_"), "1709692800123");
    EXPECT_EQ(withEquals.list("fields"), (std::vector<std::string>{"f59", "f43"}));
    // The key has no equals sign here; its digits must still be found under "_".
    const Query bare = Query::parse("filter=(MUTUAL_TYPE%3D%22005%22)&_1709692800123456");
    EXPECT_EQ(bare.get("_"), "1709692800123456");
    EXPECT_EQ(bare.get("filter"), "(MUTUAL_TYPE=\"005\")");
    // A key with an empty value is present and gives "", while a key that is absent gives no value
    // at all.
    const Query empties = Query::parse("token=&markettype=&input=%E6%B2%AA%E6%B7%B1%20300");
    EXPECT_EQ(empties.get("token"), "");
    EXPECT_EQ(empties.get("input"), "沪深 300");
    EXPECT_FALSE(empties.get("count"));
    // The last escape is cut short after one digit; the next line has one that is not hexadecimal.
    EXPECT_THROW(Query::parse("input=%E6%B2%A"), std::invalid_argument);
    EXPECT_THROW(Query::parse("input=%G0"), std::invalid_argument);
    // A parser that stops at the first character it cannot use would read 1, which lies within 0
    // to 100, and miss the error.
    EXPECT_THROW(Query::parse("lmt=1e3").integer("lmt", 0, 0, 100), std::invalid_argument);
}

TEST(FixedPointTest, WritesExactlyTheDecimalsAsked) {
    // The value is an integer scaled by a power of ten. 5 with three decimals needs zeros in
    // front, -5 with four must keep its sign although the whole part is 0, 72000 keeps its
    // trailing zeros, and no decimals means no point.
    const std::vector<std::tuple<std::int64_t, int, std::string>> cases = {
        {345678, 2, "3456.78"}, {5, 3, "0.005"}, {-1234, 2, "-12.34"}, {-5, 4, "-0.0005"}, {42, 0, "42"},
        {72000, 4, "7.2000"}};
    for (const auto& [value, decimals, text] : cases) {
        std::string out;
        fixed_point::append(out, value, decimals);
        EXPECT_EQ(out, text);
    }
}

TEST(CatalogueTest, HoldsOverThreeHundredSecuritiesOfEveryClassWithUniqueIds) {
    const Catalogue catalogue;
    std::map<std::string, int> byClass;
    std::set<std::string> ids;
    for (const CatalogueEntry& entry : catalogue.entries()) {
        ++byClass[entry.classify];
        // insert() reports false in `second` when the id was there already.
        EXPECT_TRUE(ids.insert(entry.quoteId).second) << entry.quoteId;
        EXPECT_EQ(entry.quoteId.substr(entry.quoteId.find('.') + 1), entry.code);
        // Compares two conditions, so it fails in both directions: an index without the type name,
        // and the type name on something else.
        EXPECT_EQ(entry.classify == "Index", entry.typeName == "指数") << entry.quoteId;
    }
    EXPECT_GE(catalogue.entries().size(), 300u);
    for (const char* kind : {"AStock", "23", "HK", "UsStock", "Fund", "OTCFUND", "Index"}) {
        // A class missing from the catalogue reads as 0 through operator[] and fails the check
        // instead of throwing.
        EXPECT_GE(byClass[kind], 10) << kind;
    }
}

TEST(InstrumentTest, KnowsIdsByMarketAndCodeShape) {
    const Catalogue catalogue;
    // The market in front decides as much as the code: 000001 is a fund under 150 and unknown
    // under 42. The entries with nullopt are well-formed ids that no instrument matches, such as
    // five digits under market 1 or lower-case letters under 105.
    const std::vector<std::pair<std::string, std::optional<InstrumentKind>>> cases = {
        {"1.601899", InstrumentKind::Share}, {"0.300999", InstrumentKind::Share},
        {"1.000852", InstrumentKind::Index}, {"0.399550", InstrumentKind::Index},
        {"1.512345", InstrumentKind::Etf},   {"0.161725", InstrumentKind::Etf},
        {"150.000001", InstrumentKind::OtcFund}, {"116.09992", InstrumentKind::Share},
        {"106.KO", InstrumentKind::Share},   {"133.EURCNH", InstrumentKind::Fx},
        {"220.IF", InstrumentKind::Commodity}, {"220.T", InstrumentKind::BondFuture},
        {"1.60051", std::nullopt},           {"116.ABC", std::nullopt},
        {"105.aapl", std::nullopt},          {"42.000001", std::nullopt},
    };
    for (const auto& [text, kind] : cases) {
        // parse() is dereferenced unchecked, so only texts that parse belong in this table;
        // malformed ones go in the list below.
        const auto instrument = Instrument::resolve(*SecurityId::parse(text), catalogue);
        EXPECT_EQ(instrument ? std::optional(instrument->kind) : std::nullopt, kind) << text;
    }
    for (const std::string text : {"", "1", ".1", "1.", "1000.A", "1.ABC-D", "x.000001", "1.0000000000001"}) {
        EXPECT_FALSE(SecurityId::parse(text)) << text;
    }
}

TEST(WalkCacheTest, AWalkExtendedLaterEqualsOneGeneratedAtOnce) {
    const Catalogue catalogue;
    const Instrument instrument = *Instrument::resolve(*SecurityId::parse("1.000300"), catalogue);
    // One walk asked for before the anchor day, then one reaching beyond it.
    const int longIndex = instrument.calendar->indexOnOrBefore(WalkCache::anchorDay()) + 300;
    WalkCache cache;
    // The argument is the last index wanted, counted from 0, so 100 gives 101 values.
    const auto shorter = cache.walk(instrument, 100);
    const auto longer = cache.walk(instrument, longIndex);
    const std::vector<double> fresh = WalkCache::generate(instrument, longIndex);
    ASSERT_EQ(shorter->size(), 101u);
    ASSERT_EQ(longer->size(), static_cast<std::size_t>(longIndex) + 1);
    // Compares doubles for exact equality, so extending a walk must repeat the very same
    // arithmetic as generating it in one go.
    EXPECT_EQ(*longer, fresh);
    // The shorter walk is looked at after the cache has grown: its values must still stand and be
    // the beginning of the long one.
    EXPECT_TRUE(std::equal(shorter->begin(), shorter->end(), fresh.begin()));
}

} // namespace

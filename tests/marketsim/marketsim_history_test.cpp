// The simulated history is one worth backtesting: each class of security earns and swings about as
// much as its real market did, on the days its market trades, and today's prices stay at the
// catalogue's levels.

#include "core/catalogue.h"
#include "core/market_data.h"
#include "core/trading_calendar.h"
#include "core/walk_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Figures of one security's daily closes, as a backtest would measure them.
struct Figures {
    double annualReturn = 0;      // compound
    double annualVolatility = 0;  // of daily log returns
    double maxDrawdown = 0;       // largest fall from a peak, a fraction
};

// Works on logs of the closes, so returns add up and a fall from a peak is a simple difference.
// The range must hold at least three trading days, because the variance divides by the number of
// returns less one.
Figures measure(const PriceSeries& series, CivilDate from, CivilDate to) {
    const PriceSeries::DayRange days = series.days(from, to);
    std::vector<double> logs;
    for (int index = days.first; index <= days.last; ++index) {
        // Only differences of these logs are used below, so a constant scale on the stored close
        // drops out.
        logs.push_back(std::log(static_cast<double>(series.bar(index).close)));
    }
    // Time runs between the first and last bars found, not between from and to, which may be
    // closed days.
    const double years = (series.bar(days.last).date.days() - series.bar(days.first).date.days()) / 365.25;
    std::vector<double> returns(logs.size() - 1);
    for (std::size_t i = 1; i < logs.size(); ++i) {
        returns[i - 1] = logs[i] - logs[i - 1];
    }
    const double mean = std::accumulate(returns.begin(), returns.end(), 0.0) / static_cast<double>(returns.size());
    double squares = 0;
    for (const double r : returns) {
        squares += (r - mean) * (r - mean);
    }
    // Taken from the series itself, so a calendar with holidays and one with weekends only are
    // each annualised by their own count of days.
    const double daysPerYear = static_cast<double>(returns.size()) / years;
    Figures figures;
    // A close that doubles in ten years gives exp(0.6931 / 10) - 1, about 0.072 a year.
    figures.annualReturn = std::exp((logs.back() - logs.front()) / years) - 1;
    // Sample variance times days per year, then the root: a daily deviation of 0.01 with 256
    // returns a year gives 0.01 * 16 = 0.16.
    figures.annualVolatility = std::sqrt(squares / static_cast<double>(returns.size() - 1) * daysPerYear);
    double peak = logs.front();
    for (const double value : logs) {
        peak = std::max(peak, value);
        // With a peak of 100 and a close of 75 this is 1 - 0.75 = 0.25. At a new peak the term is
        // 0, as the peak is raised first.
        figures.maxDrawdown = std::max(figures.maxDrawdown, 1 - std::exp(value - peak));
    }
    return figures;
}

struct Band {
    double low;
    double high;
};

// Both ends count as inside. A NaN fails both comparisons, so a figure that could not be computed
// fails the test instead of slipping through.
bool within(double value, Band band) {
    return value >= band.low && value <= band.high;
}

// Every security's figures within its class's bands, and the class's average return near its aim.
struct ClassBands {
    const char* name;
    Band annualReturn;
    // Checked against the mean over the class's securities. It lies inside annualReturn in every
    // row: one security may stray further than the class as a whole.
    Band averageReturn;
    Band annualVolatility;
    double maxDrawdownBelow;
};

// Needs one row for each class the test meets: a missing row makes at() throw, and a row that no
// security falls into fails the size check.
const std::map<AssetClass, ClassBands> bands = {
    {AssetClass::BroadEquity, {"broad stock indices", {0.02, 0.10}, {0.05, 0.07}, {0.19, 0.25}, 0.70}},
    {AssetClass::SectorEquity, {"sector and small-cap indices", {0.01, 0.13}, {0.06, 0.08}, {0.25, 0.32}, 0.80}},
    {AssetClass::SingleShare, {"single shares", {-0.03, 0.15}, {0.05, 0.07}, {0.30, 0.40}, 0.90}},
    {AssetClass::Bond, {"bonds", {0.025, 0.045}, {0.03, 0.04}, {0.02, 0.04}, 0.10}},
    {AssetClass::Gold, {"gold", {0.04, 0.10}, {0.06, 0.08}, {0.12, 0.18}, 0.45}},
    {AssetClass::Commodity, {"other commodities", {-0.04, 0.08}, {-0.02, 0.05}, {0.24, 0.36}, 0.90}},
    {AssetClass::Currency, {"the dollar index and exchange rates", {-0.01, 0.03}, {0.0, 0.02}, {0.04, 0.08}, 0.25}},
};

// 16 * 60 = 960 minutes after midnight, which is 16:00. Its date also ends the measured ranges.
const LocalTime anchorEvening{WalkCache::anchorDay(), 16 * 60};

TEST(MarketsimHistoryTest, EachClassEarnsAndSwingsAsItsRealMarketOver2010To2026) {
    MarketData market;
    std::vector<std::string> ids;
    for (const CatalogueEntry& entry : market.catalogue().entries()) {
        ids.push_back(entry.quoteId);
    }
    // Ids the catalogue does not list take their kind's class.
    ids.insert(ids.end(), {"1.601899", "0.300999", "116.09992", "106.KO", "133.EURCNH", "220.T", "150.000001"});

    std::map<AssetClass, std::vector<double>> returnsByClass;
    for (const std::string& id : ids) {
        // Both dereferences need a value, so an id added to the list must parse and be one the
        // market serves.
        const PriceSeries series = *market.series(*SecurityId::parse(id), anchorEvening);
        // The class comes from the instrument, not from the id, so ids outside the catalogue are
        // held to the same bands.
        const ClassBands& band = bands.at(series.instrument().assetClass);
        const Figures figures = measure(series, CivilDate::fromYmd(2010, 1, 1), anchorEvening.date);
        SCOPED_TRACE(id + " (" + band.name + ")");
        EXPECT_PRED2(within, figures.annualReturn, band.annualReturn);
        EXPECT_PRED2(within, figures.annualVolatility, band.annualVolatility);
        EXPECT_LT(figures.maxDrawdown, band.maxDrawdownBelow);
        returnsByClass[series.instrument().assetClass].push_back(figures.annualReturn);
    }
    // Each key has already been found in bands, so equal sizes mean that every class had at least
    // one security.
    ASSERT_EQ(returnsByClass.size(), bands.size());
    for (const auto& [assetClass, returns] : returnsByClass) {
        const double average = std::accumulate(returns.begin(), returns.end(), 0.0) / static_cast<double>(returns.size());
        EXPECT_PRED2(within, average, bands.at(assetClass).averageReturn) << bands.at(assetClass).name;
    }
}

// Holds single instruments to limits of their own, some tighter than the class rows: gold may fall
// less than 0.40 here, against 0.45 for its class.
TEST(MarketsimHistoryTest, TheDashboardsInstrumentsHaveRealisticFiguresOfTheirOwn) {
    struct Case {
        const char* id;
        Band annualReturn;
        Band annualVolatility;
        double maxDrawdownBelow;
    };
    const std::vector<Case> cases = {
        {"1.000300", {0.03, 0.09}, {0.19, 0.25}, 0.60},   // 沪深300
        {"0.399006", {0.02, 0.12}, {0.25, 0.32}, 0.75},   // 创业板指
        {"101.GC00Y", {0.04, 0.10}, {0.12, 0.18}, 0.40},  // gold
        {"220.TM", {0.025, 0.045}, {0.02, 0.04}, 0.08},   // ten-year bond futures
        {"100.UDI", {-0.01, 0.03}, {0.05, 0.08}, 0.25},   // the US dollar index
        {"133.USDCNH", {-0.01, 0.03}, {0.04, 0.08}, 0.25},
        {"1.600519", {-0.02, 0.14}, {0.30, 0.40}, 0.85},  // a share
    };
    MarketData market;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PriceSeries series = *market.series(*SecurityId::parse(c.id), anchorEvening);
        const Figures figures = measure(series, CivilDate::fromYmd(2010, 1, 1), anchorEvening.date);
        EXPECT_PRED2(within, figures.annualReturn, c.annualReturn);
        EXPECT_PRED2(within, figures.annualVolatility, c.annualVolatility);
        EXPECT_LT(figures.maxDrawdown, c.maxDrawdownBelow);
    }
}

TEST(MarketsimHistoryTest, OnTheAnchorDayEveryPriceIsNearItsCatalogueLevel) {
    MarketData market;
    for (const CatalogueEntry& entry : market.catalogue().entries()) {
        // An entry without a positive level has nothing to compare with, and the ratio below
        // divides by it.
        if (entry.level <= 0) {
            continue;
        }
        const PriceSeries series = *market.series(*SecurityId::parse(entry.quoteId), anchorEvening);
        // The price is a whole number in units of its last decimal: 400000 with two decimals is
        // 4000.00.
        const double price = static_cast<double>(series.latest()->price) / std::pow(10, series.instrument().decimals);
        // Comparing the ratio with 1 makes the tolerance relative: a level of 4000 accepts 3680 to
        // 4320.
        EXPECT_NEAR(price / entry.level, 1, 0.08) << entry.quoteId << " " << price;
    }
}

TEST(MarketsimHistoryTest, MainlandMarketsCloseForTheNewYearTheSpringFestivalAndNationalDay) {
    struct Case {
        const char* date;
        bool mainland;  // a trading day in Shanghai and Shenzhen
        bool abroad;    // a trading day of the markets abroad
    };
    // Dates sit on both sides of a closure's edges: 8 February 2024 trades, the 9th and 16th do
    // not, and Monday the 19th trades again.
    const std::vector<Case> cases = {
        {"2010-01-01", false, true},  // New Year's Day, a Friday
        {"2024-01-01", false, true},
        {"2024-01-02", true, true},
        {"2024-02-08", true, true},   // the day before New Year's Eve
        {"2024-02-09", false, true},  // New Year's Eve
        {"2024-02-16", false, true},  // the sixth day of the year
        {"2024-02-19", true, true},
        {"2013-02-15", false, true},  // a year whose Eve is a Saturday
        {"2013-02-18", true, true},
        {"2026-02-23", false, true},
        {"2026-02-24", true, true},
        {"2019-09-30", true, true},
        {"2025-10-01", false, true},
        {"2025-10-07", false, true},
        {"2025-10-08", true, true},
        {"2024-10-05", false, false},  // a Saturday
    };
    for (const Case& c : cases) {
        const CivilDate date = *CivilDate::parseIso(c.date);
        EXPECT_EQ(TradingCalendar::mainland().isTradingDay(date), c.mainland) << c.date;
        EXPECT_EQ(TradingCalendar::weekdays().isTradingDay(date), c.abroad) << c.date;
    }
    // Compares addresses, so ofMarket must hand out the shared calendar itself; an equal copy
    // would fail.
    EXPECT_EQ(&TradingCalendar::ofMarket(1), &TradingCalendar::mainland());
    EXPECT_EQ(&TradingCalendar::ofMarket(150), &TradingCalendar::mainland());
    EXPECT_EQ(&TradingCalendar::ofMarket(100), &TradingCalendar::weekdays());
    EXPECT_EQ(&TradingCalendar::ofMarket(133), &TradingCalendar::weekdays());
}

TEST(MarketsimHistoryTest, TradingDaysAreNumberedOneByOneAcrossEveryHoliday) {
    for (const TradingCalendar* calendar : {&TradingCalendar::mainland(), &TradingCalendar::weekdays()}) {
        // -1 stands for no trading day so far, and the first one met becomes 0. A closed date
        // keeps the index of the last trading day: Friday n, Saturday and Sunday n, Monday n + 1.
        int expected = -1;
        for (CivilDate date = trading_calendar::firstDay().plusDays(-3); date <= CivilDate::fromYmd(2032, 1, 10);
             date = date.plusDays(1)) {
            const bool trading = calendar->isTradingDay(date);
            expected += trading ? 1 : 0;
            // Asserts rather than expects, since one wrong index would shift every later one and
            // repeat the failure for years of dates.
            ASSERT_EQ(calendar->indexOnOrBefore(date), expected) << date.iso();
            if (trading) {
                // The way back from index to date holds on trading days only; a closed date shares
                // its index with an earlier day.
                ASSERT_EQ(calendar->dateOf(expected), date) << date.iso();
            }
        }
    }
}

} // namespace

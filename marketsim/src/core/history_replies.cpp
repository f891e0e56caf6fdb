/*
 * Builds the JSON replies for daily klines and for minute-by-minute fund flows. Both check their
 * parameters first, reporting bad ones by std::invalid_argument, then look up the price series and
 * send a null data field when there is none. Daily klines are spliced as text into a dumped
 * envelope, with finished days taken from the shared cache; fund flows are generated from a seed
 * made of the ids and the session's date, so requests for the same session agree.
 */
#include "core/history_replies.h"

#include "core/fixed_point.h"
#include "core/kline_texts.h"
#include "core/seeded_noise.h"
#include "core/trading_calendar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <stdexcept>

namespace {

using nlohmann::json;

SecurityId requireId(const Query& query, std::string_view key) {
    const std::string_view text = query.require(key);
    const auto id = SecurityId::parse(text);
    if (!id) {
        throw std::invalid_argument(std::string(key) + " must read MARKET.CODE, got \"" + std::string(text) + "\"");
    }
    return *id;
}

void requireValue(const Query& query, std::string_view key, std::string_view expected) {
    if (query.require(key) != expected) {
        throw std::invalid_argument(std::string(key) + " must be " + std::string(expected));
    }
}

CivilDate dateParameter(const Query& query, std::string_view key, CivilDate fallback) {
    const auto text = query.get(key);
    // A missing parameter and "0" are treated alike, so "beg=0" starts from the first day and
    // "end=0" stops at the current date.
    if (!text || *text == "0") {
        return fallback;
    }
    const auto date = CivilDate::parseCompact(*text);
    if (!date) {
        throw std::invalid_argument(std::string(key) + " must be a date yyyyMMdd, got \"" + std::string(*text) + "\"");
    }
    return *date;
}

std::string envelope(json data) {
    return json{{"rc", 0}, {"rt", 17}, {"svr", 177617938}, {"lt", 1}, {"full", 0}, {"data", std::move(data)}}.dump();
}

// Cumulative net inflows of one minute: main (large + super large), small, medium, large, super
// large. Every yuan bought is sold by someone, so the four groups sum to zero.
struct Flows {
    double small = 0;
    double medium = 0;
    double large = 0;
    double superLarge = 0;
};

std::string flowText(CivilDate date, int minute, const Flows& flows) {
    std::string text = date.iso() + " " + trading_calendar::barTime(minute);
    for (const double value : {flows.large + flows.superLarge, flows.small, flows.medium, flows.large,
                               flows.superLarge}) {
        text.push_back(',');
        // Rounded to whole yuan, then scaled by ten because one decimal is written: 1234.6 becomes
        // 1235, then 12350, then "1235.0".
        fixed_point::append(text, std::llround(value) * 10, 1);
    }
    return text;
}

struct Session {
    CivilDate date;
    int elapsed;  // minutes traded
};

// The session whose flows are shown: today's once it has opened, else the last one in full, so
// that before the open, on a weekend and on a holiday the market's last day stays on screen.
Session shownSession(LocalTime now) {
    const TradingCalendar& calendar = TradingCalendar::mainland();
    const int elapsed = trading_calendar::elapsedMinutes(now.minuteOfDay);
    const bool today = calendar.isTradingDay(now.date);
    if (today && elapsed > 0) {
        return {now.date, elapsed};
    }
    // On a trading day not yet open, indexOnOrBefore gives today itself, so one is taken off to
    // reach the session before; on other days it already gives the last session.
    const int last = calendar.indexOnOrBefore(now.date) - (today ? 1 : 0);
    if (last < 0) {
        return {now.date, 0};
    }
    return {calendar.dateOf(last), trading_calendar::minutesPerDay};
}

json flowKlines(std::uint64_t seed, LocalTime now) {
    json klines = json::array();
    const Session session = shownSession(now);
    // Seeding by date keeps the minutes already shown unchanged as the session goes on: a later
    // request repeats them and adds more.
    const std::uint64_t daySeed = seeded_noise::mix(seed, static_cast<std::uint64_t>(session.date.days()));
    const double superDrift = 4.0e7 * seeded_noise::normal(daySeed, 1);
    const double largeDrift = 2.5e7 * seeded_noise::normal(daySeed, 2);
    Flows flows;
    for (int minute = 1; minute <= session.elapsed; ++minute) {
        // Salts step by four from 4, so minute 1 uses 4 to 6 and minute 2 uses 8 to 10, clear of
        // salts 1 and 2 spent on the drifts.
        const auto salt = static_cast<std::uint64_t>(minute) * 4;
        const double superStep = superDrift + 1.2e8 * seeded_noise::normal(daySeed, salt);
        const double largeStep = largeDrift + 0.8e8 * seeded_noise::normal(daySeed, salt + 1);
        const double smallStep = -0.55 * (superStep + largeStep) + 0.5e8 * seeded_noise::normal(daySeed, salt + 2);
        flows.superLarge += superStep;
        flows.large += largeStep;
        flows.small += smallStep;
        // Medium takes whatever balances the other three. With steps of 100 super large, 20 large
        // and -66 small, it moves by -54 and the four still sum to zero.
        flows.medium -= superStep + largeStep + smallStep;
        klines.push_back(flowText(session.date, minute, flows));
    }
    return klines;
}

} // namespace

std::string dailyKlinesReply(const Query& query, MarketData& market, LocalTime now) {
    const SecurityId id = requireId(query, "secid");
    requireValue(query, "klt", "101");
    const CivilDate from = dateParameter(query, "beg", trading_calendar::firstDay());
    const CivilDate to = dateParameter(query, "end", now.date);
    const auto limit = static_cast<std::size_t>(query.integer("lmt", 0, 0, 1000000));
    const auto series = market.series(id, now);
    if (!series) {
        return envelope(nullptr);
    }
    const PriceSeries::DayRange days = series->days(from, to, limit);
    if (days.first > days.last) {
        return envelope(nullptr);
    }
    const Instrument& instrument = series->instrument();
    const DailyBar firstBar = series->bar(days.first);
    // The envelope goes through the JSON library with a placeholder, and the klines are written in
    // its place: those of completed days from the cache, today's afresh.
    const std::string wrapper = envelope({{"code", id.code},
                                          {"market", id.market},
                                          {"name", instrument.name},
                                          {"decimal", instrument.decimals},
                                          {"preKPrice", fixed_point::toDouble(firstBar.prevClose, instrument.decimals)},
                                          {"klines", nullptr}});
    const std::string placeholder = R"("klines":null)";
    // Points at the null itself, four characters before the placeholder's end. Quotes inside a
    // name are escaped in the dump, so the search cannot match there.
    const std::size_t cut = wrapper.find(placeholder) + placeholder.size() - 4;
    std::string text;
    text.reserve(wrapper.size() + static_cast<std::size_t>(days.last - days.first + 1) * 100);
    text.append(wrapper, 0, cut);
    text.push_back('[');
    // Splits the range at the current day. For days 0 to 999 with currentDay 999, the cache
    // supplies 0 to 998 and the loop formats 999; a range ending earlier comes wholly from the
    // cache.
    const int completeEnd = std::min(days.last + 1, series->currentDay());
    market.klineTexts().append(text, *series, days.first, completeEnd);
    for (int index = std::max(days.first, completeEnd); index <= days.last; ++index) {
        appendKline(text, series->bar(index), instrument);
        text.push_back(',');
    }
    // Turns the comma after the last kline into the closing bracket, which relies on an empty
    // range having returned above.
    text.back() = ']';
    text.append(wrapper, cut + 4);
    return text;
}

std::string fundFlowReply(const Query& query, MarketData& market, LocalTime now) {
    const SecurityId id = requireId(query, "secid");
    // Both markets' flows together: the pair of ids seeds them.
    std::string pair = id.text();
    // The order counts: swapping two different ids gives another text to seed from. secid2 is only
    // parsed, while secid must also resolve to a series.
    if (query.get("secid2")) {
        pair += '|';
        pair += requireId(query, "secid2").text();
    }
    if (query.get("klt")) {
        requireValue(query, "klt", "1");
    }
    const auto series = market.series(id, now);
    if (!series) {
        return envelope(nullptr);
    }
    return envelope({{"code", id.code},
                     {"market", id.market},
                     {"name", series->instrument().name},
                     {"klines", flowKlines(seeded_noise::fnv1a(pair), now)}});
}

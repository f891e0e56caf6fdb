// How long the simulator takes to build its heaviest replies, HTTP aside. Run from the build
// folder: bench/marketsim_bench. The clock is fixed mid-session, so the intraday price is computed
// too.

#include "core/catalogue.h"
#include "core/instrument.h"
#include "core/market_service.h"
#include "core/price_series.h"
#include "core/walk_cache.h"

#include <benchmark/benchmark.h>

namespace {

const LocalTime midSession = LocalTime::parse("2024-03-06 10:00");

const std::string klines1000 =
    "/api/qt/stock/kline/get?secid=1.000300&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6"
    "&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61&klt=101&fqt=1&beg=0&end=20500101"
    "&lmt=1000&_=1709692800123";

const std::string quotes34 =
    "/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=2.930050,1.000300,0.399006,124.HSTECH,"
    "100.HSI,1.000905,0.399303,1.000688,0.399296,1.000698,1.000922,1.000932,1.000991,1.000993,0.980017,"
    "0.399808,0.399967,0.899050,0.399812,220.TM,100.NDX,100.SPX,100.SENSEX,100.VNINDEX,100.N225,100.KS11,"
    "100.BVSP,100.GDAXI,101.GC00Y,102.CL00Y,100.UDI,133.USDCNH,103.TY00Y,104.CN00Y&_=1709692800123";

// As the running service answers it: the security's daily walk already cached by earlier requests.
void klineReply1000Days(benchmark::State& state) {
    MarketService service(SimClock::fixedAt(midSession));
    service.answer(klines1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.answer(klines1000));
    }
}
BENCHMARK(klineReply1000Days)->Unit(benchmark::kMicrosecond);

// The whole history a backtest asks for, 2010 to today: once with the walk and the texts cached,
// and once as a first request, which generates the walk and formats every day.
const LocalTime december2026 = LocalTime::parse("2026-12-16 10:00");

const std::string klinesSince2010 =
    "/api/qt/stock/kline/get?secid=1.000300&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6"
    "&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61&klt=101&fqt=1&beg=20100101"
    "&end=20261216&lmt=1000000&_=1709692800123";

void klineReplySince2010(benchmark::State& state) {
    MarketService service(SimClock::fixedAt(december2026));
    service.answer(klinesSince2010);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.answer(klinesSince2010));
    }
}
BENCHMARK(klineReplySince2010)->Unit(benchmark::kMicrosecond);

void firstKlineReplySince2010(benchmark::State& state) {
    for (auto _ : state) {
        MarketService service(SimClock::fixedAt(december2026));
        benchmark::DoNotOptimize(service.answer(klinesSince2010));
    }
}
BENCHMARK(firstKlineReplySince2010)->Unit(benchmark::kMicrosecond);

void quoteReply34Ids(benchmark::State& state) {
    MarketService service(SimClock::fixedAt(midSession));
    service.answer(quotes34);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.answer(quotes34));
    }
}
BENCHMARK(quoteReply34Ids)->Unit(benchmark::kMicrosecond);

// The first request for a security: its walk from 2005 is generated once, then cached.
void dailyWalkSince2005(benchmark::State& state) {
    const Catalogue catalogue;
    const Instrument instrument = *Instrument::resolve(*SecurityId::parse("1.000300"), catalogue);
    const int lastIndex = instrument.calendar->indexOnOrBefore(midSession.date);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WalkCache::generate(instrument, lastIndex));
    }
}
BENCHMARK(dailyWalkSince2005)->Unit(benchmark::kMicrosecond);

} // namespace

// The simulator's request parsing: the first line is a request target ("/api/qt/stock/get?…")
// answered by the market service, the rest a fault body as POST /_sim/faults takes it, whose
// fault then spoils the reply when it is for the same path.
#include "core/fault_book.h"
#include "core/market_service.h"
#include "core/spoiled_reply.h"
#include "fuzz_targets.h"

#include <stdexcept>
#include <string_view>

int fuzzMarketSimRequest(const std::uint8_t* data, std::size_t size) {
    // A fixed mid-session moment, so that an input answers the same on every run.
    static MarketService service(SimClock::fixedAt(LocalTime::parse("2026-03-18 10:30")));
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string_view target = input.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    FaultBook faults;
    try {
        faults.add(body);
    } catch (const std::invalid_argument&) {
    }
    SimReply reply = service.answer(target);
    if (const auto fault = faults.take(target)) {
        reply = spoiled(std::move(reply), fault->kind);
    }
    return 0;
}

// The client's readers of market-data replies. The first byte says how the reply came: labelled
// JSON (decoded first) or as text; the rest is the body. Every reader gets the same reply, and
// a reply it cannot use must end in RequestFailed, never in anything else.
#include "fuzz_targets.h"
#include "service/market_replies.h"
#include "service/request_failed.h"

namespace {

template <typename Reader>
void tryReader(Reader reader, const QJsonValue& reply) {
    try {
        (void)reader(reply);
    } catch (const RequestFailed&) {
    }
}

} // namespace

int fuzzMarketReply(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QJsonValue reply;
    if (data[0] & 1) {
        try {
            reply = market_replies::decodeJson(body);
        } catch (const RequestFailed&) {
            return 0;
        }
    } else {
        reply = QString::fromUtf8(body);
    }
    using namespace market_replies;
    tryReader(priceOf, reply);
    tryReader(turnoverOf, reply);
    tryReader(quotesOf, reply);
    tryReader(fundFlowKlinesOf, reply);
    tryReader(dailyKlinesOf, reply);
    tryReader(northboundOf, reply);
    tryReader(suggestionsOf, reply);
    return 0;
}

#pragma once

#include "net/outgoing_http.h"
#include "options/http_url.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct MarketHosts;

// A request to the market-data service that failed: no connection, a time-out, a status outside
// 2xx, a reply cut short, or a reply without the object asked for.
class MarketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request the service answered with a status from 400 to 499: it refused what was asked, which
// for a quote request means one of its ids, and asking again the same would be refused again.
class MarketRefusal : public MarketError {
public:
    using MarketError::MarketError;
};

// One trading day of a daily kline, as the service wrote it.
struct DailyKline {
    std::string date;   // "yyyy-MM-dd"
    std::string close;  // decimal text, not yet rounded
};

// The server's client of the market-data service. It sends the same request texts as the
// desktop client, to the hosts the server was configured with and nowhere else. Each request has
// one deadline of 8 s: the client's 3 s to connect and 5 s to receive together.
class MarketClient {
public:
    // Throws std::invalid_argument when an origin is not an http(s) address without a path.
    explicit MarketClient(const MarketHosts& hosts);

    // Daily klines of `secid` from `begin` to `end` ("yyyyMMdd" both), at most the last `limit` of
    // them, oldest first; empty when the reply's `data` is null or has no klines. Throws
    // MarketError, also when a kline has no readable date: such a reply is not half used.
    std::vector<DailyKline> dailyKlines(const std::string& secid, const std::string& begin, const std::string& end,
                                        int limit);

    // The latest price of each of `secids` as a plain decimal text, asked for in requests of at
    // most `batchSize` ids. An id the service does not list, or lists without a readable price
    // ("-", a text, a record without its code), is left out of the prices. A request the service
    // refuses is split in halves and each asked again, so that an id it refuses is found, left
    // out and listed in `refused`, and the other ids still get their prices. Throws MarketError
    // when an id is not one, a request fails otherwise or its reply has no `data`.
    static constexpr std::size_t batchSize = 100;
    struct LatestPrices {
        std::map<std::string, std::string> prices;
        std::vector<std::string> refused;
    };
    LatestPrices latestPrices(const std::vector<std::string>& secids);

private:
    std::string get(const HttpUrl& origin, const std::string& target);

    // Asks for one batch, split as the service refuses it, and adds what it lists to `result`.
    void fetchPrices(const std::vector<std::string>& secids, LatestPrices& result);
    // Asks for one batch in one request and adds the prices it lists to `prices`.
    void askPrices(const std::vector<std::string>& secids, std::map<std::string, std::string>& prices);

    HttpUrl quote_;
    HttpUrl history_;
    std::string token_;
    OutgoingHttp http_;
};

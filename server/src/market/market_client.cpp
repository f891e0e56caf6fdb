/*
 * Fetches daily klines and latest prices over HTTP and turns the replies into plain texts, or into
 * exceptions when they cannot be read. Both kinds of request go through `get`, which sends one
 * GET, and through `bodyOf`, which checks the status and unpacks the body before the JSON is
 * parsed. Prices are asked in batches, and a batch the service refuses is halved until the ids at
 * fault stand alone. Daily klines come from the history host and prices from the quote host.
 */
#include "market/market_client.h"

#include "domain/calendar_date.h"
#include "domain/security_id.h"
#include "options/server_options.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>

namespace {

// Given anew to each exchange, so a call that needs several batches or halvings can take several
// times as long.
constexpr std::chrono::milliseconds requestDeadline{8000};
// A thousand klines take about 80 KB; anything far beyond is not a reply of this service.
constexpr std::size_t maxReplyBytes = 16 * 1024 * 1024;
constexpr const char* userAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/123.0.0.0 "
    "Safari/537.36";

// Runs while the client is constructed, so a host with a path fails there and not at the first
// request. `get` supplies the path itself, and one given here would be lost.
HttpUrl parseOrigin(const std::string& text) {
    const HttpUrl url = HttpUrl::parse(text);
    if (url.target != "/") {
        throw std::invalid_argument("a market host is an origin without a path, got \"" + text + "\"");
    }
    return url;
}

// The cache-busting value every request ends with.
std::string millisecondsNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Ids go into the request target without escaping, so each must pass here first. The failure is a
// MarketError and not a MarketRefusal, so fetchPrices does not start halving over it.
void checkSecurityId(const std::string& secid) {
    if (!isSecurityId(secid)) {
        throw MarketError("not a security id: \"" + secid + "\"");
    }
}

std::string lowerCase(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The body of a chunked reply; throws when the chunks stop before the last one.
std::string dechunk(std::string_view chunked) {
    std::string body;
    for (;;) {
        const auto lineEnd = chunked.find("\r\n");
        if (lineEnd == std::string_view::npos) {
            throw MarketError("reply cut short in its chunks");
        }
        std::size_t size = 0;
        // Chunk sizes are hexadecimal, so "1a" means 26 bytes. Parsing stops at the first
        // character that is no hex digit, which passes over an extension after a semicolon.
        const auto [end, error] = std::from_chars(chunked.data(), chunked.data() + lineEnd, size, 16);
        if (error != std::errc{} || chunked.size() < lineEnd + 2 + size + 2) {
            throw MarketError("reply cut short in its chunks");
        }
        if (size == 0) {
            return body;
        }
        body.append(chunked.substr(lineEnd + 2, size));
        chunked.remove_prefix(lineEnd + 2 + size + 2);
    }
}

// The body of a whole HTTP/1.1 reply read up to the peer's close; throws MarketError for a status
// outside 2xx and for a body shorter than its header promised.
std::string bodyOf(const std::string& reply) {
    const auto headerEnd = reply.find("\r\n\r\n");
    // Twelve characters are the least that hold "HTTP/1.1 200", so the status digits at positions
    // 9 to 11 exist when they are read below.
    if (!reply.starts_with("HTTP/1.") || reply.size() < 12 || headerEnd == std::string::npos) {
        throw MarketError("not an HTTP reply");
    }
    const int status = std::atoi(reply.c_str() + 9);
    // A 4xx status gets a type of its own because fetchPrices answers it by splitting the batch;
    // other statuses outside 2xx end the call.
    if (status >= 400 && status <= 499) {
        throw MarketRefusal("refused with status " + std::to_string(status));
    }
    if (status < 200 || status > 299) {
        throw MarketError("answered with status " + std::to_string(status));
    }
    std::string_view body(reply);
    body.remove_prefix(headerEnd + 4);
    std::optional<std::size_t> length;
    bool chunked = false;
    std::string_view headers(reply.data(), headerEnd);
    // Starting at the first line break skips the status line. The last header has no line break
    // after it in this view: `next` is then npos, substr stops at the end of the view, and the
    // loop ends.
    for (auto lineStart = headers.find("\r\n"); lineStart != std::string_view::npos;) {
        const auto next = headers.find("\r\n", lineStart + 2);
        const std::string line = lowerCase(std::string(headers.substr(lineStart + 2, next - lineStart - 2)));
        if (line.starts_with("content-length:")) {
            length = std::strtoull(line.c_str() + 15, nullptr, 10);
        } else if (line.starts_with("transfer-encoding:") && line.find("chunked") != std::string::npos) {
            chunked = true;
        }
        lineStart = next;
    }
    // Chunked encoding wins over a Content-Length, as HTTP requires, since the length would not
    // describe the chunked bytes.
    if (chunked) {
        return dechunk(body);
    }
    if (length && body.size() < *length) {
        throw MarketError("reply cut short: " + std::to_string(body.size()) + " of " + std::to_string(*length) +
                          " bytes");
    }
    // Bytes beyond the promised length are dropped. Without a length the body is whatever came
    // before the close, so a shortened one goes unnoticed here.
    return std::string(length ? body.substr(0, *length) : body);
}

// "2024-03-15,3500.12,3512.345,…": the date at position 0 and the close at position 2.
DailyKline parseKline(const std::string& text) {
    std::vector<std::string_view> fields;
    std::string_view rest(text);
    // The loop takes the fields that end in a comma, and the rest after the last comma is added
    // below. "2024-03-15,3500.12,3512.345" gives three fields and returns "2024-03-15" with
    // "3512.345". The close is passed on as text and not checked to be a number.
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1)) {
        fields.push_back(rest.substr(0, comma));
    }
    fields.push_back(rest);
    if (fields.size() < 3 || !parseIsoDate(fields[0])) {
        throw MarketError("unreadable kline \"" + text + "\"");
    }
    return {std::string(fields[0]), std::string(fields[2])};
}

// The price of a quote record as a plain decimal text: the number as the reply wrote it, which
// for a double is its shortest form that reads back the same. Anything else, exponent forms
// included, is no readable price.
std::optional<std::string> quotePrice(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    std::string text = value.dump();
    // 7.1234 passes as it is, while 0.0000001 is written as "1e-07" and is turned away for its
    // "e".
    const bool plain = !text.empty() && text.find_first_not_of("-.0123456789") == std::string::npos;
    return plain ? std::optional(std::move(text)) : std::nullopt;
}

// "133.USDCNH" from a quote record's market number (`f13`) and code (`f12`).
std::optional<std::string> quoteSecurityId(const nlohmann::json& record) {
    const auto market = record.find("f13");
    const auto code = record.find("f12");
    if (market == record.end() || code == record.end() || !market->is_number_unsigned() || !code->is_string()) {
        return std::nullopt;
    }
    return std::to_string(market->get<unsigned>()) + "." + code->get<std::string>();
}

} // namespace

MarketClient::MarketClient(const MarketHosts& hosts)
    : quote_(parseOrigin(hosts.quote)), history_(parseOrigin(hosts.history)), token_(hosts.token) {}

std::string MarketClient::get(const HttpUrl& origin, const std::string& target) {
    // "Connection: close" is needed because bodyOf works on a reply read up to the peer's close.
    // `target` is sent as given, so callers must have encoded it.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + OutgoingHttp::hostHeader(origin) +
                                "\r\nUser-Agent: " + userAgent + "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    try {
        return bodyOf(http_.exchange(origin, request, requestDeadline, maxReplyBytes));
    } catch (const MarketError&) {
        // Passed on unchanged so that a refusal can still be told from other failures; the handler
        // below turns the remaining exceptions into MarketError, leaving callers one family to
        // catch.
        throw;
    } catch (const std::exception& error) {
        throw MarketError(error.what());
    }
}

std::vector<DailyKline> MarketClient::dailyKlines(const std::string& secid, const std::string& begin,
                                                  const std::string& end, int limit) {
    checkSecurityId(secid);
    const std::string target = "/api/qt/stock/kline/get?secid=" + secid + "&ut=" + token_ +
                               "&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6"
                               "&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61"
                               "&klt=101&fqt=1&beg=" +
                               begin + "&end=" + end + "&lmt=" + std::to_string(limit) + "&_=" + millisecondsNow();
    // With exceptions off, text that is not JSON yields a discarded value. That is no object, so
    // the check below reports it as a MarketError.
    const auto reply = nlohmann::json::parse(get(history_, target), nullptr, false);
    // `data` null is the service's "nothing in that range"; a reply without it is a broken one.
    if (!reply.is_object() || !reply.contains("data")) {
        throw MarketError("kline reply without data");
    }
    const auto& data = reply["data"];
    if (data.is_null()) {
        return {};
    }
    if (!data.is_object()) {
        throw MarketError("kline reply whose data is no object");
    }
    // Missing or null klines count as an empty range, like null data, while any other type that is
    // no list is an error.
    if (!data.contains("klines") || data["klines"].is_null()) {
        return {};
    }
    if (!data["klines"].is_array()) {
        throw MarketError("kline reply whose klines are no list");
    }
    std::vector<DailyKline> klines;
    for (const auto& kline : data["klines"]) {
        if (!kline.is_string()) {
            throw MarketError("kline that is not a text");
        }
        // One unreadable kline throws and discards the whole list, so a caller never gets a series
        // with a silent gap from it.
        klines.push_back(parseKline(kline.get<std::string>()));
    }
    return klines;
}

MarketClient::LatestPrices MarketClient::latestPrices(const std::vector<std::string>& secids) {
    LatestPrices result;
    // The last batch takes what remains, and an empty list sends no request. An exception other
    // than a refusal leaves the call, and prices of earlier batches are lost with it.
    for (std::size_t start = 0; start < secids.size(); start += batchSize) {
        const auto end = secids.begin() + static_cast<std::ptrdiff_t>(std::min(secids.size(), start + batchSize));
        fetchPrices({secids.begin() + static_cast<std::ptrdiff_t>(start), end}, result);
    }
    return result;
}

// With four ids a, b, c, d of which c is refused, the requests are abcd, ab, cd, c and d: three
// prices are stored and c lands in `refused`. A batch of two or more splits into two non-empty
// halves, so the recursion ends at single ids.
void MarketClient::fetchPrices(const std::vector<std::string>& secids, LatestPrices& result) {
    try {
        // A refusal is thrown before askPrices stores a price, so the halves start from an
        // untouched result.
        askPrices(secids, result.prices);
    } catch (const MarketRefusal&) {
        if (secids.size() == 1) {
            result.refused.push_back(secids.front());
            return;
        }
        const auto middle = secids.begin() + static_cast<std::ptrdiff_t>(secids.size() / 2);
        fetchPrices({secids.begin(), middle}, result);
        fetchPrices({middle, secids.end()}, result);
    }
}

void MarketClient::askPrices(const std::vector<std::string>& secids, std::map<std::string, std::string>& prices) {
    std::string joined;
    for (const std::string& secid : secids) {
        checkSecurityId(secid);
        joined += (joined.empty() ? "" : ",") + secid;
    }
    const std::string target =
        "/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=" + joined + "&_=" + millisecondsNow();
    const auto reply = nlohmann::json::parse(get(quote_, target), nullptr, false);
    if (!reply.is_object() || !reply.contains("data")) {
        throw MarketError("quote reply without data");
    }
    // `data` without `diff` is the service's "none of these ids".
    const auto& data = reply["data"];
    // None of these ids gets a price, yet none is listed as refused either: an id can be absent
    // from both results.
    if (data.is_null() || (data.is_object() && !data.contains("diff"))) {
        return;
    }
    if (!data.is_object() || !data["diff"].is_array()) {
        throw MarketError("quote reply whose data holds no list");
    }
    const std::set<std::string> asked(secids.begin(), secids.end());
    for (const auto& record : data["diff"]) {
        if (!record.is_object() || !record.contains("f2")) {
            // A record without a price field is passed over, so that it does not cost the other
            // ids their prices.
            continue;
        }
        const auto secid = quoteSecurityId(record);
        const auto price = quotePrice(record["f2"]);
        // The reply is matched by id and not by position, and records for ids not in this batch
        // are ignored. If an id comes twice, the later price stands.
        if (secid && price && asked.contains(*secid)) {
            prices[*secid] = *price;
        }
    }
}

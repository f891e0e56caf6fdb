/*
 * Feeds received bytes to http_parser, whose callbacks build up one Request and look up its route
 * once the headers are in. The static callbacks reach the reader through parser_.data. One that
 * will not go on records 413, 414 or 431 in refusal_ and returns non-zero, which puts the parser
 * in error for good; a whole request only pauses it. The caller feeds read(), uses take() on
 * complete() and next() after the reply, or answers refusal() on failed().
 */
#include "http/request_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace {

constexpr std::size_t maxUrl = 8192;
// Repeated names count too: 100 fields pass, the 101st is refused with 431.
constexpr std::size_t maxHeaderFields = 100;

std::string lowerCase(std::string text) {
    // tolower is undefined for a negative char, so bytes from 0x80 up are passed as unsigned.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as JavaScript's decodeURIComponent does it ('+' stays '+'); nothing on a
// broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%41" has size 3, passes at i = 0 and gives 4 * 16 + 1 = 65,
        // 'A'; "%4" has size 2 and is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A query that cannot be decoded is left empty; the handler then names the missing field.
std::map<std::string, std::string> parseQuery(std::string_view query) {
    // "a=1&&b&a=2" gives a = "2" and b = "": empty pairs are skipped, a name without '=' gets an
    // empty value and a later duplicate wins.
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        auto name = percentDecoded(pair.substr(0, equals));
        auto value = percentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            return {};
        }
        out.insert_or_assign(std::move(*name), std::move(*value));
    }
    return out;
}

} // namespace

RequestReader::RequestReader(const Router& router, std::function<void()> onContinue)
    : router_(router), onContinue_(std::move(onContinue)) {
    http_parser_init(&parser_, HTTP_REQUEST);
    parser_.data = this;
}

const http_parser_settings& RequestReader::parserSettings() {
    static const http_parser_settings settings = [] {
        http_parser_settings s{};
        s.on_message_begin = onMessageBegin;
        s.on_url = onUrl;
        s.on_header_field = onHeaderField;
        s.on_header_value = onHeaderValue;
        s.on_headers_complete = onHeadersComplete;
        s.on_body = onBody;
        s.on_message_complete = onMessageComplete;
        return s;
    }();
    return settings;
}

std::size_t RequestReader::read(const char* data, std::size_t size) {
    return http_parser_execute(&parser_, &parserSettings(), data, size);
}

bool RequestReader::failed() const {
    // The pause after a whole request also leaves an error code, HPE_PAUSED; complete_ tells it
    // from a real error.
    return !complete_ && HTTP_PARSER_ERRNO(&parser_) != HPE_OK;
}

Reply RequestReader::refusal() const {
    // With refusal_ unset, http_parser itself rejected the bytes, hence 400.
    switch (refusal_.value_or(400)) {
    case 413:
        return Router::bodyTooLarge(route_.bodyLimit);
    case 414:
        return Reply::error(414, "请求地址过长");
    case 431:
        return Reply::error(431, "请求头过多");
    default:
        return Reply::error(400, "请求格式错误");
    }
}

bool RequestReader::keepAlive() const {
    return http_should_keep_alive(&parser_) != 0;
}

void RequestReader::next() {
    // Only for a paused parser, not one in error. Clearing complete_ here keeps complete() from
    // reporting the old request until the next one begins.
    complete_ = false;
    http_parser_pause(&parser_, 0);
}

int RequestReader::onMessageBegin(http_parser* parser) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    // take() may have moved the old request out, so it is built anew. refusal_ needs no reset: a
    // refused parser never starts another message.
    self.request_ = Request{};
    self.url_.clear();
    self.field_.clear();
    self.value_.clear();
    self.inValue_ = false;
    self.headerCount_ = 0;
    self.inTrailer_ = false;
    self.complete_ = false;
    return 0;
}

int RequestReader::onUrl(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    if (self.url_.size() + length > maxUrl) {
        self.refusal_ = 414;
        return 1;
    }
    self.url_.append(at, length);
    return 0;
}

int RequestReader::onHeaderField(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    if (self.inTrailer_) {
        return 0;
    }
    // http_parser may hand over a name or a value in several pieces. A name piece after a value
    // piece is what shows that the previous header has ended.
    if (self.inValue_) {
        self.finishHeader();
        if (self.refusal_) {
            return 1;
        }
    }
    self.field_.append(at, length);
    return 0;
}

int RequestReader::onHeaderValue(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    if (self.inTrailer_) {
        return 0;
    }
    self.inValue_ = true;
    self.value_.append(at, length);
    return 0;
}

void RequestReader::finishHeader() {
    inValue_ = false;
    if (++headerCount_ > maxHeaderFields) {
        refusal_ = 431;
        return;
    }
    // The last of several headers with the same name wins. The strings are cleared afterwards
    // because a moved-from string has no certain content.
    request_.headers.insert_or_assign(lowerCase(std::move(field_)), std::move(value_));
    field_.clear();
    value_.clear();
}

int RequestReader::onHeadersComplete(http_parser* parser) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    // No further name follows the last header, so it is finished here.
    if (self.inValue_) {
        self.finishHeader();
    }
    if (self.refusal_) {
        // Not 1, which would tell http_parser that the request has no body instead of stopping it.
        return -1;
    }
    // Fields after the body (a chunked request's trailer) are dropped: a trailer that could set a
    // header would let a client name itself in X-Forwarded-For behind the proxy.
    self.inTrailer_ = true;
    Request& request = self.request_;
    request.method = http_method_str(static_cast<http_method>(parser->method));
    const auto question = self.url_.find('?');
    request.path = self.url_.substr(0, question);
    if (question != std::string::npos) {
        request.query = parseQuery(std::string_view(self.url_).substr(question + 1));
    }
    self.route_ = self.router_.routeOptions(request.method, request.path);
    // ULLONG_MAX means that no Content-Length was given; onBody() then does the counting. Refusing
    // before onContinue_ spares the client from sending a body that would be cut.
    if (parser->content_length != ULLONG_MAX && parser->content_length > self.route_.bodyLimit) {
        self.refusal_ = 413;
        return -1;
    }
    if (lowerCase(request.header("expect")) == "100-continue") {
        self.onContinue_();
    }
    return 0;
}

int RequestReader::onBody(http_parser* parser, const char* at, std::size_t length) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    // Counted as it arrives, whatever the chunking: nothing beyond the limit is ever kept.
    if (length > self.route_.bodyLimit - self.request_.body.size()) {
        self.refusal_ = 413;
        return -1;
    }
    self.request_.body.append(at, length);
    return 0;
}

int RequestReader::onMessageComplete(http_parser* parser) {
    auto& self = *static_cast<RequestReader*>(parser->data);
    self.complete_ = true;
    // One request at a time: the rest of the input waits until this one is answered.
    http_parser_pause(parser, 1);
    return 0;
}

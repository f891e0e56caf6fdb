/*
 * Splits a raw query into decoded key and value pairs once, in parse(), and answers lookups from
 * that list in request order. get() is the base of the other accessors: require() and integer()
 * call it, and list() goes through require(). Bad input surfaces as std::invalid_argument, from
 * parsing or from the accessor that needs the value.
 */
#include "core/query.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text, so a trailing "%" or "%4" is refused, while "%41"
        // becomes "A". A "+" is copied as it is, not turned into a space.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            throw std::invalid_argument("broken percent escape in \"" + std::string(text) + "\"");
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

Query Query::parse(std::string_view raw) {
    Query query;
    while (!raw.empty()) {
        const auto amp = raw.find('&');
        const std::string_view part = raw.substr(0, amp);
        raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        const auto eq = part.find('=');
        // This must precede the general case without "=", which would store "_123" as a key of
        // that name with an empty value.
        if (eq == std::string_view::npos && part.size() > 1 && part.front() == '_' && isDigits(part.substr(1))) {
            query.params_.emplace_back("_", std::string(part.substr(1)));
        } else if (eq == std::string_view::npos) {
            query.params_.emplace_back(percentDecoded(part), std::string{});
        } else {
            // Decoding after the split lets an escaped "&" or "=" stay inside a value. Only the
            // first "=" separates, so "a=b=c" gives "b=c".
            query.params_.emplace_back(percentDecoded(part.substr(0, eq)), percentDecoded(part.substr(eq + 1)));
        }
    }
    return query;
}

std::optional<std::string_view> Query::get(std::string_view key) const {
    const auto found =
        std::find_if(params_.begin(), params_.end(), [key](const auto& param) { return param.first == key; });
    if (found == params_.end()) {
        return std::nullopt;
    }
    // The view points into params_, so it must not outlive this Query.
    return std::string_view(found->second);
}

std::string_view Query::require(std::string_view key) const {
    const auto value = get(key);
    if (!value) {
        throw std::invalid_argument("missing parameter " + std::string(key));
    }
    return *value;
}

std::int64_t Query::integer(std::string_view key, std::int64_t fallback, std::int64_t min, std::int64_t max) const {
    const auto text = get(key);
    if (!text) {
        return fallback;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The end check refuses trailing text such as "12x", and `error` covers overflow. A key that
    // is present but empty throws too; `fallback` serves only an absent key and isn't checked
    // against the range.
    if (text->empty() || error != std::errc{} || end != text->data() + text->size() || value < min || value > max) {
        throw std::invalid_argument(std::string(key) + " must be a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max) + ", got \"" + std::string(*text) + "\"");
    }
    return value;
}

std::vector<std::string> Query::list(std::string_view key) const {
    std::string_view text = require(key);
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // A comma at position 0 marks an empty item: "a,,b" gives "a" and "b". Values are already
        // decoded here, so an escaped comma separates items as well.
        if (comma != 0) {
            items.emplace_back(text.substr(0, comma));
        }
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return items;
}

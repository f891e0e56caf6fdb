/*
 * Checks and cuts user-entered text held as UTF-8 bytes. The length, plain-text and cutting
 * functions share one walk, eachCodePoint, which validates each sequence before decoding it and
 * hands the code point and its byte offset to a callback that may end the walk. The mobile-number
 * and blank checks compare bytes directly. Nothing here keeps state between calls.
 */
#include "domain/text_rules.h"

#include <algorithm>
#include <cstdint>

bool isMainlandMobile(std::string_view text) {
    return text.size() == 11 && text[0] == '1' && text[1] >= '3' && text[1] <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Rejects overlong forms, surrogates and code points above U+10FFFF.
bool validSequence(std::string_view s) {
    if (!std::all_of(s.begin() + 1, s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; })) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(s[0]);
    const auto second = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
    // The second byte settles the range: E0 80–9F would encode less than U+0800, ED A0 starts the
    // surrogates at U+D800, F0 80–8F stays below U+10000, and F4 90 is already U+110000.
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second < 0xA0;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second < 0x90;
    return true;
}

char32_t decode(std::string_view s) {
    // Indexed by sequence length, 1 to 4, and keeps the lead byte's payload bits. E4 B8 AD gives
    // 4, then 0x138, then U+4E2D.
    static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(s[0]) & leadMask[s.size()];
    for (std::size_t i = 1; i < s.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return value;
}

// Calls `visit` with each code point until it returns false. False when `text` is not valid
// UTF-8 or `visit` stopped early.
template <typename Visit>
bool eachCodePoint(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        // The bounds test must precede validSequence: substr would silently shorten a sequence cut
        // off at the end of the text.
        if (length == 0 || i + length > text.size() || !validSequence(text.substr(i, length))) {
            return false;
        }
        if (!visit(decode(text.substr(i, length)), i)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Marks, embeddings, overrides and isolates that change the order in which text is shown.
bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::optional<std::size_t> utf8Length(std::string_view text) {
    std::size_t count = 0;
    const bool valid = eachCodePoint(text, [&count](char32_t, std::size_t) {
        ++count;
        return true;
    });
    if (!valid) {
        return std::nullopt;
    }
    return count;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool isPlainText(std::string_view text, bool multiLine) {
    // Empty text passes, as no code point is visited.
    return eachCodePoint(text, [multiLine](char32_t c, std::size_t) {
        const bool lineBreakOrTab = c == '\n' || c == '\r' || c == '\t';
        return !(isControl(c) && !(multiLine && lineBreakOrTab)) && !isBidiControl(c);
    });
}

std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = text.size();
    std::size_t seen = 0;
    // Stops at the code point after the last one kept: "aé中" with count 2 stops at offset 3.
    // Shorter text leaves `end` at its full size.
    eachCodePoint(text, [&](char32_t, std::size_t at) {
        if (seen++ == count) {
            end = at;
            return false;
        }
        return true;
    });
    return std::string(text.substr(0, end));
}

// Which free texts may be stored, and cutting them to a length.

#include "domain/text_rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// Each text is asked about twice, with false for a single-line field and true for a multi-line
// one. The answers differ only for line feed, carriage return and tab.
TEST(TextRulesTest, RefusesControlAndBidiCharactersAndKeepsLineBreaksOnlyInMultiLineTexts) {
    // The s suffix on the NUL row keeps all three characters; a plain literal would end at the NUL
    // and test just "a". The cut row takes 4 bytes of two characters of 3 bytes each, which leaves
    // the lead byte of the second without its continuation.
    const struct {
        std::string name, text;
        bool singleLine, multiLine;
    } cases[] = {
        {"Chinese, Latin and a space", "岚溪 Lanxi 理财", true, true},
        {"a zero-width space, not a control", "a\u200bb", true, true},
        {"emoji", "\U0001F600", true, true},
        {"line feed", "a\nb", false, true},
        {"carriage return", "a\rb", false, true},
        {"tab", "a\tb", false, true},
        {"NUL", "a\0b"s, false, false},
        {"escape", "a\x1b[31m", false, false},
        {"DEL", "a\x7f", false, false},
        {"C1 next line", "a\u0085b", false, false},
        {"right-to-left override", "abc\u202Egnp.exe", false, false},
        {"left-to-right embedding", "a\u202Ab", false, false},
        {"first strong isolate", "a\u2068b", false, false},
        {"pop directional isolate", "a\u2069b", false, false},
        {"right-to-left mark", "a\u200Fb", false, false},
        {"Chinese cut inside a character", "岚溪"s.substr(0, 4), false, false},
        {"a lone continuation byte", "a\x80", false, false},
        {"an overlong slash", "\xc0\xaf", false, false},
        {"an encoded surrogate", "\xed\xa0\x80", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPlainText(c.text, false), c.singleLine);
        EXPECT_EQ(isPlainText(c.text, true), c.multiLine);
    }
}

// The count is in characters, not bytes: 2 of "a岚b" keeps 1 + 3 = 4 bytes. A count beyond the end
// returns the whole text, and 0 returns an empty one.
TEST(TextRulesTest, CuttingKeepsWholeCharacters) {
    const struct {
        std::string text;
        std::size_t count;
        std::string expected;
    } cases[] = {
        {"岚溪理财", 2, "岚溪"},
        {"a岚b", 2, "a岚"},
        {"\U0001F600\U0001F600", 1, "\U0001F600"},
        {"macOS", 32, "macOS"},
        {"", 3, ""},
        {"岚", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstCharacters(c.text, c.count), c.expected);
    }
}

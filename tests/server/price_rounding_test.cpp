// Every stored price goes through roundPrice: half-up to 3 decimals on the decimal digits.

#include "domain/price_rounding.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

TEST(PriceRoundingTest, RoundsHalfUpToThreeDecimals) {
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"3456.78", "3456.780"},     // fewer decimals: padded
        {"12", "12.000"},            // a whole number
        {"1.2344", "1.234"},         // below half: down
        {"1.2345", "1.235"},         // half: up, though 1.2345 as a double lies below it
        {"1.0005", "1.001"},         // the same where a double reads 1.00049999…
        {"2.675499", "2.675"},       // only the first dropped digit counts
        {"9.9995", "10.000"},        // a carry into the whole part
        {"999.9999", "1000.000"},    // a carry that adds a digit
        {"0.0004", "0.000"},         //
        {"-1.2345", "-1.235"},       // a tie away from zero
        {"-0.0004", "0.000"},        // no negative zero
        {"007.5", "7.500"},          // leading zeros dropped
        {"123456789012.3456", "123456789012.346"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundPrice(std::string_view(c.given)), c.expected) << c.given;
    }
}

TEST(PriceRoundingTest, RoundsAComputedPriceOnItsShortestText) {
    EXPECT_EQ(roundPrice(1.0005), "1.001");
    EXPECT_EQ(roundPrice(345678 / 100.0), "3456.780");
    EXPECT_EQ(roundPrice(0.1 + 0.2), "0.300");
    EXPECT_THROW(roundPrice(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(roundPrice(std::numeric_limits<double>::infinity()), std::invalid_argument);
}

TEST(PriceRoundingTest, RefusesWhatIsNoPlainDecimal) {
    for (const char* text : {"-", "", ".5", "5.", "1e5", "1,5", " 1.5", "+1.5", "NaN", "1.2.3", "--1"}) {
        EXPECT_THROW(roundPrice(std::string_view(text)), std::invalid_argument) << '"' << text << '"';
    }
}

} // namespace

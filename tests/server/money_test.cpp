// Money: exact decimal arithmetic and its texts.

#include "domain/money.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

Money money(const char* text) {
    const auto parsed = Money::parse(text);
    if (!parsed) {
        throw std::invalid_argument(std::string("not an amount: ") + text);
    }
    return *parsed;
}

TEST(MoneyTest, ParsesPlainDecimalsExactly) {
    const struct {
        const char* given;
        const char* exact;
        int fractionDigits;
    } cases[] = {
        {"0", "0", 0},
        {"12", "12", 0},
        {"12.340", "12.34", 3},  // trailing zeros count as typed decimals but are not stored
        {"-3.5", "-3.5", 1},
        {"-0", "0", 0},          // no negative zero
        {"-0.000", "0", 3},
        {"007.25", "7.25", 2},
        {"0.000000001", "0.000000001", 9},
        {"999999999999999.999999999", "999999999999999.999999999", 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.given).exact(), c.exact) << c.given;
        EXPECT_EQ(Money::fractionDigits(c.given), c.fractionDigits) << c.given;
    }
}

TEST(MoneyTest, RefusesWhatIsNoPlainDecimal) {
    for (const char* text : {"", "1e3", "1E3", "1.", ".5", "--1", "+1", " 1", "1 ", "1,0", "1.2.3", "-", "nan",
                             "inf", "+inf", "0x10", "１", "1000000000000000", "0.0000000001"}) {
        EXPECT_FALSE(Money::parse(text)) << '"' << text << '"';
    }
    // Too many decimals are no form error for fractionDigits: it reports them.
    EXPECT_EQ(Money::fractionDigits("0.0000000001"), 10);
    EXPECT_FALSE(Money::fractionDigits("1e3"));
}

TEST(MoneyTest, AddsAndSubtractsExactly) {
    EXPECT_EQ(money("0.1") + money("0.2"), money("0.3"));
    EXPECT_EQ((money("0.1") + money("0.2")).exact(), "0.3");
    EXPECT_EQ(money("1") - money("0.9") - money("0.1"), Money());
    EXPECT_EQ((money("-5.5") + money("2.25")).exact(), "-3.25");
    EXPECT_EQ((-money("4.1")).exact(), "-4.1");
    Money sum;
    for (int i = 0; i < 10; ++i) {
        sum += money("0.1");
    }
    EXPECT_EQ(sum, Money::whole(1));
}

TEST(MoneyTest, MultipliesAndDividesWithHalfUpRounding) {
    const struct {
        const char* a;
        const char* b;
        const char* product;
    } products[] = {
        {"1.1", "1.1", "1.21"},
        {"100", "12.345", "1234.5"},
        {"-2.5", "3", "-7.5"},
        {"-2.5", "-3", "7.5"},
        {"0.000000005", "0.1", "0.000000001"},     // 5·10^-10: a tie, up
        {"-0.000000005", "0.1", "-0.000000001"},   // away from zero
        {"0.000000004", "0.1", "0"},
        {"999999999999999", "100000", "99999999999999900000"},  // beyond the parsed range, still exact
    };
    for (const auto& c : products) {
        EXPECT_EQ((money(c.a) * money(c.b)).exact(), c.product) << c.a << " × " << c.b;
    }
    // A fraction times a factor too large for a 64-bit count of billionths.
    EXPECT_EQ((money("0.5") * (Money::whole(1000000000000) * Money::whole(1000000000))).exact(),
              "500000000000000000000");
    EXPECT_EQ((money("1") / money("3")).exact(), "0.333333333");
    EXPECT_EQ((money("2") / money("3")).exact(), "0.666666667");
    EXPECT_EQ((money("-2") / money("3")).exact(), "-0.666666667");
    EXPECT_EQ(Money::ratio(money("1"), money("8"), 2).exact(), "0.13");   // 0.125: a tie, up
    // One rounding only: 0.12345 ÷ 1 to 4 decimals is 0.1235, and 0.123449999 never becomes it.
    EXPECT_EQ(Money::ratio(money("0.123449999"), money("1"), 4).exact(), "0.1234");
    EXPECT_THROW(money("1") / Money(), std::domain_error);
}

TEST(MoneyTest, RefusesToOverflow) {
    const Money big = money("999999999999999");
    const Money nearTop = big * Money::whole(100000000000000);  // about 10^29, near the top of the range
    EXPECT_EQ(nearTop.exact(), "99999999999999900000000000000");
    EXPECT_THROW(big * big, std::overflow_error);
    EXPECT_THROW(nearTop * Money::whole(2), std::overflow_error);
    EXPECT_THROW(Money::ratio(nearTop, money("0.1")), std::overflow_error);
    EXPECT_THROW(nearTop + nearTop, std::overflow_error);
    EXPECT_THROW(-nearTop - nearTop, std::overflow_error);
}

TEST(MoneyTest, ShowsRoundedTexts) {
    const struct {
        const char* given;
        int decimals;
        const char* shown;
    } cases[] = {
        {"1.005", 2, "1.01"},    // a tie: up
        {"1.004999", 2, "1.00"},
        {"-1.005", 2, "-1.01"},  // a tie below zero: away from zero
        {"-1.004", 2, "-1.00"},
        {"-0.004", 2, "0.00"},   // never "-0.00"
        {"-0.005", 2, "-0.01"},
        {"0", 2, "0.00"},
        {"12", 2, "12.00"},
        {"9.995", 2, "10.00"},   // a carry into the whole part
        {"999999999999999.995", 2, "1000000000000000.00"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"1.23456", 3, "1.235"},
        {"0.000000001", 9, "0.000000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.given).text(c.decimals), c.shown) << c.given << " to " << c.decimals;
    }
}

TEST(MoneyTest, ParsesLongDecimalsRoundedOnce) {
    const struct {
        const char* given;
        int decimals;
        const char* exact;
    } cases[] = {
        {"1.0005", 3, "1.001"},
        {"1.00049999999999", 3, "1"},  // rounding first to 9 decimals would make this 1.001
        {"2.675499", 3, "2.675"},
        {"-1.2345", 3, "-1.235"},
        {"9.9995", 3, "10"},
        {"3.14159265358979", 9, "3.141592654"},
        {"7", 3, "7"},
    };
    for (const auto& c : cases) {
        const auto parsed = Money::parseRounded(c.given, c.decimals);
        ASSERT_TRUE(parsed) << c.given;
        EXPECT_EQ(parsed->exact(), c.exact) << c.given;
    }
    // Rounding that carries into a sixteenth whole digit gives a number parse could not read back.
    EXPECT_FALSE(Money::parseRounded("999999999999999.9996", 3));
    EXPECT_TRUE(Money::parseRounded("999999999999999.9994", 3));
    EXPECT_FALSE(Money::parseRounded("1e3", 3));
    EXPECT_FALSE(Money::parseRounded("", 3));
}

TEST(MoneyTest, Compares) {
    EXPECT_LT(money("-1"), money("0.5"));
    EXPECT_GT(money("0.30"), money("0.299999999"));
    EXPECT_EQ(money("1.50"), money("1.5"));
    EXPECT_TRUE(money("-0.000000001").isNegative());
    EXPECT_TRUE(money("0.000").isZero());
    EXPECT_TRUE(money("0.001").isPositive());
}

} // namespace

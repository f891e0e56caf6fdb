/*
 * Checks DecimalText, a number type that computes in exact decimal steps, against tables of
 * literal cases. Each table test pairs a _data slot, which declares the columns and fills the
 * rows, with the slot of the same base name that Qt Test runs once per row; QFETCH reads columns
 * by name and type, so both slots must agree on them. Operands travel as text and become values
 * through number(), and results are compared mainly as text, so both value and spelling are
 * pinned.
 */
#include <QtTest>

#include "utils/decimal_text.h"

using namespace Qt::StringLiterals;

namespace {

// For operands a test takes for granted as valid. Text that parse() refuses ends the whole run
// through qFatal, so a typo in a table row shows up at once instead of reading an empty optional.
DecimalText number(const QString &text) {
    const std::optional<DecimalText> parsed = DecimalText::parse(text);
    if (!parsed)
        qFatal("not a number: %s", qPrintable(text));
    return *parsed;
}

}  // namespace

class TestDecimalText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a text reads as, in plain notation; "" for a text that is no number.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // Zero keeps no sign and takes a huge exponent, while other values meet a limit: an
        // exponent of -9999 is read, -10000 and 10000 are not. In the long row 1000 × 10^-9999 is
        // 10^-9996, hence 9995 zeros after the point and then the 1. A full-width digit is refused
        // like a letter.
        const QList<std::pair<QString, QString>> cases = {
            {u"12.5"_s, u"12.5"_s},         {u" -2 "_s, u"-2"_s},          {u"+5"_s, u"5"_s},
            {u"1e3"_s, u"1000"_s},          {u"1.5E-3"_s, u"0.0015"_s},    {u"2e+2"_s, u"200"_s},
            {u".5"_s, u"0.5"_s},            {u"5."_s, u"5"_s},             {u"007.500"_s, u"7.5"_s},
            {u"-0"_s, u"0"_s},              {u"-0.000"_s, u"0"_s},         {u"0e99999999"_s, u"0"_s},
            {u"1000e-9999"_s, u"0."_s + QString(9995, u'0') + u"1"_s},
            {u""_s, QString()},             {u"   "_s, QString()},         {u"e3"_s, QString()},
            {u"1e"_s, QString()},           {u"1e+"_s, QString()},         {u"1.2.3"_s, QString()},
            {u"1 2"_s, QString()},          {u"abc"_s, QString()},         {u"--1"_s, QString()},
            {u"+"_s, QString()},            {u"."_s, QString()},           {u"-.e1"_s, QString()},
            {u"0x10"_s, QString()},         {u"inf"_s, QString()},         {u"１"_s, QString()},
            {u"12,5"_s, QString()},         {u"1e10000"_s, QString()},     {u"1e-10000"_s, QString()},
            {u"1e99999999999999999999"_s, QString()},
        };
        for (const auto &[text, plain] : cases)
            QTest::newRow(qPrintable(text.left(24))) << text << plain;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        const std::optional<DecimalText> parsed = DecimalText::parse(text);
        // An empty plain text doubles as "refused", so no extra column is needed; this works
        // because a number prints at least one digit.
        QCOMPARE(parsed.has_value(), !plain.isEmpty());
        if (parsed)
            QCOMPARE(parsed->toString(), plain);
    }

    // a + b, a − b and how a compares with b.
    void arithmetic_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<int>("order");
        QTest::newRow("64.4 and 35.6") << u"64.4"_s << u"35.6"_s << u"100"_s << u"28.8"_s << 1;
        QTest::newRow("79.4 and 12.2") << u"79.4"_s << u"12.2"_s << u"91.6"_s << u"67.2"_s << 1;
        QTest::newRow("0.1 and 0.2") << u"0.1"_s << u"0.2"_s << u"0.3"_s << u"-0.1"_s << -1;
        QTest::newRow("signs differ") << u"-5"_s << u"3"_s << u"-2"_s << u"-8"_s << -1;
        QTest::newRow("both negative") << u"-0.5"_s << u"-0.25"_s << u"-0.75"_s << u"-0.25"_s << -1;
        QTest::newRow("carry to a new digit") << u"99.99"_s << u"0.01"_s << u"100"_s << u"99.98"_s << 1;
        // 1000.000 − 0.001: the borrow has to pass the zeros up to the leading 1, which then
        // disappears and leaves 999.999.
        QTest::newRow("borrow across zeros") << u"1000"_s << u"0.001"_s << u"1000.001"_s << u"999.999"_s << 1;
        QTest::newRow("exponent and point") << u"1e3"_s << u"999.9"_s << u"1999.9"_s << u"0.1"_s << 1;
        QTest::newRow("same value, other text") << u"1"_s << u"1.0"_s << u"2"_s << u"0"_s << 0;
        QTest::newRow("opposites") << u"12"_s << u"-12"_s << u"0"_s << u"24"_s << 1;
        QTest::newRow("zero and negative zero") << u"0"_s << u"-0.0"_s << u"0"_s << u"0"_s << 0;
        QTest::newRow("one continues the other") << u"1.25"_s << u"1.2"_s << u"2.45"_s << u"0.05"_s << 1;
        QTest::newRow("more digits, smaller") << u"0.999"_s << u"1"_s << u"1.999"_s << u"-0.001"_s << -1;
        // Of two negatives the one of larger size is the smaller value: 10 > 9.5, so -10 < -9.5
        // and the order is -1.
        QTest::newRow("negatives by size") << u"-10"_s << u"-9.5"_s << u"-19.5"_s << u"-0.5"_s << -1;
    }
    void arithmetic() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);
        QFETCH(int, order);
        QCOMPARE((number(a) + number(b)).toString(), sum);
        QCOMPARE((number(a) - number(b)).toString(), difference);
        // Equality is checked apart from the text: a computed value must equal a parsed one. 99.99
        // + 0.01 has to equal the parsed "100", whatever digits the addition went through.
        QVERIFY(number(a) + number(b) == number(sum));
        const std::strong_ordering expected = order < 0 ? std::strong_ordering::less
                                              : order > 0 ? std::strong_ordering::greater
                                                          : std::strong_ordering::equal;
        QVERIFY((number(a) <=> number(b)) == expected);
        // 0 <=> expected turns an ordering round: less becomes greater, equal stays equal.
        // Swapping the operands must give that mirrored answer.
        QVERIFY((number(b) <=> number(a)) == (0 <=> expected));
    }

    // a × b exactly, as a quantity times a price.
    void product_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");
        // The digits multiply to 15005.550; the last zero must go, since toString() without an
        // argument is expected to show no trailing zeros.
        QTest::newRow("quantity by price") << u"10"_s << u"1500.555"_s << u"15005.55"_s;
        // 99999 × 99999 is 9999800001, and three plus three decimals put the point before the last
        // six digits.
        QTest::newRow("carries through") << u"99.999"_s << u"99.999"_s << u"9999.800001"_s;
        QTest::newRow("binary would miss") << u"0.1"_s << u"0.3"_s << u"0.03"_s;
        QTest::newRow("signs") << u"-2.5"_s << u"4"_s << u"-10"_s;
        QTest::newRow("both negative") << u"-2.5"_s << u"-0.4"_s << u"1"_s;
        QTest::newRow("zero") << u"0"_s << u"-3"_s << u"0"_s;
        QTest::newRow("exponent") << u"1e3"_s << u"0.007"_s << u"7"_s;
    }
    void product() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        QCOMPARE((number(a) * number(b)).toString(), product);
        QCOMPARE((number(b) * number(a)).toString(), product);
    }

    // Every pair of one-decimal figures that makes 100 makes exactly 100, and 100 minus one of
    // them is the other: in binary about one pair in eight misses by a hair.
    void oneDecimalPairsMakeExactlyOneHundred() {
        const DecimalText hundred(100);
        // Counts in tenths so that the texts come from integers and no double takes part: 644
        // gives "64.4" and 1000 − 644 = 356 gives "35.6". The bounds keep both figures between 1.0
        // and 99.0.
        for (int tenths = 10; tenths <= 990; ++tenths) {
            const QString a = QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
            const QString b = QString::number((1000 - tenths) / 10) + u'.' + QString::number((1000 - tenths) % 10);
            QVERIFY2(number(a) + number(b) == hundred, qPrintable(a + u" + "_s + b));
            QVERIFY2(hundred - number(a) == number(b), qPrintable(u"100 - "_s + a));
        }
        QVERIFY(number(u"79.4"_s) + number(u"12.2"_s) + number(u"8.4"_s) == hundred);
    }

    // Ties go away from zero, on either side of it. Rounding drops places but adds none, and a
    // result of zero carries no sign. A carry may run past the point: 9.96 to one place is 10.0,
    // which prints as 10.
    void rounded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("result");
        QTest::newRow("a tie up") << u"87.5"_s << 0 << u"88"_s;
        QTest::newRow("a negative tie away from zero") << u"-87.5"_s << 0 << u"-88"_s;
        QTest::newRow("below a tie") << u"87.49"_s << 0 << u"87"_s;
        QTest::newRow("to zero") << u"0.4"_s << 0 << u"0"_s;
        QTest::newRow("negative to zero has no sign") << u"-0.4"_s << 0 << u"0"_s;
        QTest::newRow("from below one") << u"0.5"_s << 0 << u"1"_s;
        QTest::newRow("to one place") << u"0.05"_s << 1 << u"0.1"_s;
        QTest::newRow("carried to a whole") << u"9.96"_s << 1 << u"10"_s;
        QTest::newRow("all dropped") << u"0.004"_s << 2 << u"0"_s;
        QTest::newRow("nothing to drop") << u"123"_s << 0 << u"123"_s;
        QTest::newRow("fewer places than asked") << u"1.5"_s << 3 << u"1.5"_s;
    }
    void rounded() {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, result);
        QCOMPARE(number(text).rounded(decimals).toString(), result);
    }

    // minDecimals is a lower bound for the places shown: -0.05 with 3 becomes -0.050, while 64.4
    // with 0 keeps its 4 and is not rounded.
    void textAndDouble_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minDecimals");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("nearest");
        QTest::newRow("whole gets its place") << u"10"_s << 1 << u"10.0"_s << 10.0;
        QTest::newRow("has its place") << u"12.5"_s << 1 << u"12.5"_s << 12.5;
        QTest::newRow("zero") << u"0"_s << 1 << u"0.0"_s << 0.0;
        QTest::newRow("padded") << u"-0.05"_s << 3 << u"-0.050"_s << -0.05;
        QTest::newRow("exponent spelled out") << u"1e2"_s << 0 << u"100"_s << 100.0;
        QTest::newRow("one decimal") << u"64.4"_s << 0 << u"64.4"_s << 64.4;
        QTest::newRow("small") << u"1.5e-3"_s << 0 << u"0.0015"_s << 0.0015;
        // Starts from the integer constructor: its text is made here and parsed again by the test,
        // so both ways of making a number must agree.
        QTest::newRow("whole number") << DecimalText(-1234567).toString() << 0 << u"-1234567"_s << -1234567.0;
    }
    void textAndDouble() {
        QFETCH(QString, text);
        QFETCH(int, minDecimals);
        QFETCH(QString, shown);
        QFETCH(double, nearest);
        QCOMPARE(number(text).toString(minDecimals), shown);
        QCOMPARE(number(text).toDouble(), nearest);
    }
};

QTEST_MAIN(TestDecimalText)
#include "test_decimal_text.moc"

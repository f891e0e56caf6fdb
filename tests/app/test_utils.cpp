/*
 * Checks small free and static helpers with Qt Test: trading hours, market status text, decimal
 * and number formatting, currency names, phone numbers, JSON to double, date formats and the
 * platform name. Qt Test pairs a slot with its `_data` twin, which declares typed columns and
 * fills rows; the slot then runs once per row and reads the columns by name with QFETCH, so names
 * and types must match on both sides. Rows share nothing except the clock override that the
 * trade-time test sets and resets.
 */
#include <QJsonValue>
#include <QtTest>

#include "confi.h"
#include "utils/clock.h"
#include "utils/number_text.h"
#include "utils/platform.h"
#include "utils/string_extensions.h"
#include "utils/utils.h"

using namespace Qt::StringLiterals;

// Several slots carry the same name as the global function they test. The calls therefore need the
// leading `::`; without it the name would resolve to the void member slot.
class TestUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows sit on both sides of each boundary: 09:00 to 15:59 and 21:00 to 05:59 count as
    // trading, while 06:00, 08:59, 16:00 and 20:59 do not.
    void inTradeTime_data() {
        QTest::addColumn<QString>("localTime");
        QTest::addColumn<bool>("trading");
        // 2024-03-11 is a Monday.
        const QList<std::pair<const char *, bool>> weekday = {
            {"09:00", true},  {"15:59", true},  {"21:00", true},  {"23:59", true}, {"00:00", true},
            {"05:59", true},  {"06:00", false}, {"08:59", false}, {"16:00", false}, {"20:59", false}};
        for (const auto &[time, trading] : weekday)
            QTest::newRow(qPrintable(QStringLiteral("Monday ") + QLatin1String(time)))
                << QStringLiteral("2024-03-11 ") + QLatin1String(time) << trading;
        // Friday's late session counts up to midnight only: 23:30 is trading, but Saturday 00:00
        // and 03:00 below are not, unlike the same early hours on a Monday.
        QTest::newRow("Friday 23:30") << "2024-03-15 23:30" << true;
        for (const char *time : {"00:00", "03:00", "10:00", "22:00"}) {
            QTest::newRow(qPrintable(QStringLiteral("Saturday ") + QLatin1String(time)))
                << QStringLiteral("2024-03-16 ") + QLatin1String(time) << false;
            QTest::newRow(qPrintable(QStringLiteral("Sunday ") + QLatin1String(time)))
                << QStringLiteral("2024-03-17 ") + QLatin1String(time) << false;
        }
    }

    void inTradeTime() {
        QFETCH(QString, localTime);
        QFETCH(bool, trading);
        const QDateTime at = QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd HH:mm"));
        // QVERIFY leaves the slot on failure, so a mistyped time in a row is reported here and
        // never reaches the clock.
        QVERIFY(at.isValid());
        // The function under test takes no time argument, so the row's time is supplied through
        // the clock. The lambda captures by value and thus doesn't depend on this local.
        clock_now::setForTesting([at] { return at; });
        QCOMPARE(::inTradeTime(), trading);
        clock_now::setForTesting({});
    }

    void marketSessionText_data() {
        QTest::addColumn<QString>("localTime");
        QTest::addColumn<QDate>("latestSession");
        QTest::addColumn<QString>("text");
        // 2024-03-11 is a Monday; the Friday before is the 8th.
        const QDate none;
        const QDate monday(2024, 3, 11);
        const QDate friday(2024, 3, 8);
        QTest::newRow("Saturday") << "2024-03-16 10:00" << none << u"休市"_s;
        // The weekend wins even when the latest session date equals the day itself.
        QTest::newRow("Sunday, whatever the flows say") << "2024-03-17 10:00" << QDate(2024, 3, 17) << u"休市"_s;
        // A Friday date is normal before Monday's 09:30 open, so it must not yet be read as a
        // holiday. The same date at 10:00 gives the closed text in a later row.
        QTest::newRow("before the open") << "2024-03-11 09:29" << friday << u"未开盘"_s;
        QTest::newRow("the open") << "2024-03-11 09:30" << monday << u"交易中"_s;
        // Boundaries belong to the phase they start: 11:30 is already lunch, 13:00 is trading
        // again and 15:00 is closed.
        QTest::newRow("lunch") << "2024-03-11 11:30" << monday << u"午间休市"_s;
        QTest::newRow("afternoon") << "2024-03-11 13:00" << monday << u"交易中"_s;
        QTest::newRow("the close") << "2024-03-11 15:00" << monday << u"已收盘"_s;
        QTest::newRow("a weekday without a session") << "2024-03-11 10:00" << friday << u"休市"_s;
        // A null date means unknown, not "no session", so the result falls back to the time of
        // day.
        QTest::newRow("flows not known yet") << "2024-03-11 10:00" << none << u"交易中"_s;
    }

    void marketSessionText() {
        QFETCH(QString, localTime);
        QFETCH(QDate, latestSession);
        QFETCH(QString, text);
        const QDateTime at = QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd HH:mm"));
        QCOMPARE(::marketSessionText(at, latestSession), text);
    }

    void removeZeroForDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing zeros") << "12.3400" << "12.34";
        // Once the fraction is gone the point goes too, yet the zero of the 10 must survive.
        QTest::newRow("all zeros drop the point") << "10.000" << "10";
        QTest::newRow("below one") << "0.50" << "0.5";
        QTest::newRow("inner zero kept") << "1.05" << "1.05";
        QTest::newRow("no point") << "7" << "7";
        QTest::newRow("zeros before the point kept") << "100" << "100";
        QTest::newRow("ends with point") << "12." << "12.";
        QTest::newRow("empty") << "" << "";
    }

    void removeZeroForDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringUtils::removeZeroForDecimal(text), expected);
    }

    // True means the text is rejected. Up to three decimals pass, so 12.345 is accepted and
    // 12.3456 is not.
    void isInValidateDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("letters") << "abc" << true;
        QTest::newRow("whole") << "100" << false;
        QTest::newRow("three decimals") << "12.345" << false;
        QTest::newRow("four decimals") << "12.3456" << true;
        QTest::newRow("negative") << "-3.5" << false;
        QTest::newRow("two points") << "1.2.3" << true;
    }

    void isInValidateDecimal() {
        QFETCH(QString, text);
        QFETCH(bool, invalid);
        QCOMPARE(StringUtils::isInValidateDecimal(text), invalid);
    }

    void currencyName_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // An empty code is treated as CNY, whereas unknown codes get the unsupported text;
        // matching is case-sensitive.
        QTest::newRow("empty") << "" << "人民币";
        QTest::newRow("CNY") << "CNY" << "人民币";
        QTest::newRow("HKD") << "HKD" << "港币";
        QTest::newRow("USD") << "USD" << "美元";
        QTest::newRow("EUR") << "EUR" << "不支持的货币";
        QTest::newRow("lower case") << "usd" << "不支持的货币";
    }

    void currencyName() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(StringUtils::currencyName(code), name);
    }

    void isChinaPhoneNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "13800138000" << true;
        QTest::newRow("19x") << "19912345678" << true;
        QTest::newRow("second digit 2") << "12800138000" << false;
        QTest::newRow("ten digits") << "1380013800" << false;
        // The first eleven digits form a valid number, so this row catches a match that isn't
        // anchored at the end.
        QTest::newRow("twelve digits, valid start") << "138001380001" << false;
        QTest::newRow("letter inside") << "1380013800a" << false;
        // These are eleven Unicode digits, which a Unicode-aware digit test would accept; only
        // ASCII digits may pass.
        QTest::newRow("full-width digits") << QStringLiteral("１３８００１３８０００") << false;
        QTest::newRow("empty") << "" << false;
    }

    void isChinaPhoneNumber() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(StringUtils::isChinaPhoneNumber(text), valid);
    }

    void getDoubleFrom_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("real") << QJsonValue(1.25) << 1.25;
        QTest::newRow("integer") << QJsonValue(3) << 3.0;
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("12.5")) << 12.5;
        // Text that can't be parsed gives 0.0, the same as null, so the result alone can't tell
        // either from a real zero.
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("-")) << 0.0;
    }

    void getDoubleFrom() {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QCOMPARE(::getDoubleFrom(value), expected);
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shortest round trip") << 12.1 << "12.1";
        // The sum isn't the double nearest to 0.3, so the shortest text that reads back exactly
        // needs all 17 digits.
        QTest::newRow("sum with a long tail") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("tiny, not 1e-05") << 0.00001 << "0.00001";
        QTest::newRow("negative tiny") << -0.0000123 << "-0.0000123";
        QTest::newRow("large, not 1e+21") << 1e21 << "1000000000000000000000";
        QTest::newRow("zero") << 0.0 << "0";
    }

    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(::numberText(value), expected);
        // Checks that the expected text parses back to the value. QCOMPARE compares doubles
        // approximately, so exact digits are guarded by the string comparison above.
        QCOMPARE(expected.toDouble(), value);
    }

    void withThousandsSeparators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions with cents") << "2804246.66" << "2,804,246.66";
        QTest::newRow("three digits stay") << "999" << "999";
        QTest::newRow("four digits") << "1000" << "1,000";
        // Counting the sign as a digit would give "-,123,456".
        QTest::newRow("negative, no group before the sign") << "-123456" << "-123,456";
        QTest::newRow("plus sign of a profit") << "+1234567.5" << "+1,234,567.5";
        QTest::newRow("long fraction untouched") << "1234.56789" << "1,234.56789";
        QTest::newRow("zero") << "0" << "0";
        // Six characters would become "***,***" if grouping went by length alone, so non-numeric
        // text must pass through unchanged.
        QTest::newRow("mask") << "******" << "******";
        QTest::newRow("missing figure") << "-" << "-";
        QTest::newRow("exponent form left alone") << "1e21" << "1e21";
    }

    void withThousandsSeparators() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::withThousandsSeparators(text), expected);
    }

    void dateFormatsAndPlatform() {
        // A one-digit month and day show that both formats pad with zeros.
        const QDate day(2024, 3, 5);
        QCOMPARE(day.toString(confi::inputFormat), QStringLiteral("2024-03-05"));
        QCOMPARE(day.toString(confi::intInputFormat), QStringLiteral("20240305"));
        QCOMPARE(QDate::fromString(QStringLiteral("20240305"), confi::intInputFormat), day);
        // Passes only where the function reports Linux, which ties this slot to that platform.
        QCOMPARE(getRunInPlatName(), QStringLiteral("Linux"));
    }
};

// Runs without a GUI application, so no display is needed. The moc include is required because the
// Q_OBJECT class is defined in this .cpp, and it must follow the class definition.
QTEST_GUILESS_MAIN(TestUtils)
#include "test_utils.moc"

/*
 * Checks the text, the destination and the decoding of the requests to the market-data service,
 * one operation at a time. Tests that need an exact request or reply point the HTTP service at a
 * local TestResponder through setOrigins; the others talk to the simulator held in sim_. Before
 * each test init() registers the simulator's service afresh and clears its faults, so origins and
 * faults set by one test do not reach the next. Operations are coroutines, so each test blocks on
 * waitForSettled when only the request matters, or on waitForResult when the value or the
 * exception does.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

#include "app_test_support.h"
#include "build_settings.h"
#include "marketsim_fixture.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/out_netword_http_service.h"
#include "service/request_failed.h"
#include "test_responder.h"

using namespace Qt::StringLiterals;

namespace {

// Gives operations with different result types the one type that Operation can hold. The task is
// taken by value, so it lives in this coroutine's frame until it has finished; an exception still
// passes through co_await.
template <typename T>
QCoro::Task<> ignoringResult(QCoro::Task<T> task) {
    co_await std::move(task);
}

using Operation = std::function<QCoro::Task<>()>;

// Each operation with the request text it must send; "<ms>" and "<us>" stand for the time since
// 1970 in milliseconds and microseconds.
struct RequestText {
    const char *name;
    // Sends nothing until it is called, so the table can be built just to read its names.
    Operation operation;
    QString expected;
};

// Built anew on every call, always in the same order, which lets a row number stand for the same
// operation in requestTexts_data() and requestTexts().
QList<RequestText> requestTextTable() {
    // Read from the build settings, so the expected texts follow whatever token the build was
    // given.
    const QString token = QString::fromUtf8(build_settings::marketToken);
    return {
        {"getHangqingData", [] { return ignoringResult(getHangqingData(u"1.000300,0.399006,100.HSI"_s)); },
         u"/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=1.000300,0.399006,100.HSI&_=<ms>"_s},
        {"getChengjiaoData", [] { return ignoringResult(getChengjiaoData()); },
         u"/api/qt/ulist.np/get?fltt=2&secids=1.000001,0.399001&fields=f1,f2,f3,f4,f6,f12,f13,f104,f105,f106&_=<ms>"_s},
        {"getZijinData", [] { return ignoringResult(getZijinData()); },
         u"/api/qt/stock/fflow/kline/get?lmt=0&klt=1&secid=1.000001&secid2=0.399001&fields1=f1,f2,f3,f7"
         "&fields2=f51,f52,f53,f54,f55,f56,f57,f58,f59,f60,f61,f62,f63&_=<ms>"_s},
        {"query_finance_item_price", [] { return ignoringResult(query_finance_item_price(u"133.USDCNH"_s)); },
         u"/api/qt/stock/get?invt=2&fltt=1&fields=f59%2Cf58%2Cf57%2Cf43%2Cf600&ut="_s + token +
             u"&wbp2u=%7C0%7C0%7C0%7Cweb&secid=133.USDCNH&_<us>"_s},
        {"getDailyKlines",
         [] { return ignoringResult(getDailyKlines(u"1.000300"_s, u"20230101"_s, u"20240614"_s, 1000)); },
         u"/api/qt/stock/kline/get?secid=1.000300&ut="_s + token +
             u"&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59"
             "%2Cf60%2Cf61&klt=101&fqt=1&beg=20230101&end=20240614&lmt=1000&_=<ms>"_s},
        {"getNorthMoneyFlow", [] { return ignoringResult(getNorthMoneyFlow()); },
         u"/api/data/v1/get?sortColumns=TRADE_DATE&sortTypes=-1&pageSize=100&pageNumber=1"
         "&reportName=RPT_MUTUAL_DEALHISTORY_NEW&columns=ALL&source=WEB&client=WEB"
         "&filter=(MUTUAL_TYPE%3D%22005%22)&_<ms>"_s},
        {"searchSuggest", [] { return ignoringResult(searchSuggest(u"沪深 300"_s)); },
         u"/api/suggest/get?type=14&token=&markettype=&mktnum=&jys=&classify=&securitytype=&status=&count=100"
         "&input=%E6%B2%AA%E6%B7%B1%20300&_=<us>"_s},
        {"searchSuggest of URI marks", [] { return ignoringResult(searchSuggest(u"a-_.!~*'()&=+/?#%,;:@$"_s)); },
         u"/api/suggest/get?type=14&token=&markettype=&mktnum=&jys=&classify=&securitytype=&status=&count=100"
         "&input=a-_.!~*'()%26%3D%2B%2F%3F%23%25%2C%3B%3A%40%24&_=<us>"_s},
    };
}

// The request target with its time digits replaced by "<ms>" or "<us>", when they lie between
// `before` and `after` (milliseconds since 1970) in that unit.
QString withTimeMarked(const QByteArray &target, qint64 before, qint64 after) {
    // The time must be the last thing in the target, after "&_=" or a bare "&_". The first group
    // keeps that separator, so a missing or extra "=" still shows up in the comparison:
    // "&_=1718000000000" becomes "&_=<ms>", but "&_1718000000000" becomes "&_<ms>".
    static const QRegularExpression time(u"^(.*&_=?)(\\d+)$"_s);
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(target));
    if (!match.hasMatch())
        return QString::fromLatin1(target);
    const qint64 value = match.captured(2).toLongLong();
    if (value >= before && value <= after)
        return match.captured(1) + u"<ms>"_s;
    // The clock was read in whole milliseconds, so a microsecond time may lie up to 999 past the
    // last one. With before and after both 5, the values 5000 to 5999 pass.
    if (value >= before * 1000 && value <= after * 1000 + 999)
        return match.captured(1) + u"<us>"_s;
    // A time outside both ranges stays as digits, so the caller's comparison fails and prints the
    // value that was sent.
    return QString::fromLatin1(target);
}

// Drops the path of the responder's base URL, since the operations' request texts start at the
// root with their own "/api/...".
QString originOf(const TestResponder &responder) {
    return QUrl(responder.baseUrl()).adjusted(QUrl::RemovePath).toString();
}

// Both values go in as raw JSON text, so a row can give a number, null or a string; a string has
// to bring its own quotes.
QByteArray priceReply(const QByteArray &f43, const QByteArray &f59) {
    return R"({"rc":0,"data":{"f43":)" + f43 + R"(,"f57":"600519","f59":)" + f59 + "}}";
}

}  // namespace

class TestMarketData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One simulator serves the whole run; init() only resets what a test may have changed in it.
    void initTestCase() { sim_ = std::make_unique<MarketsimFixture>(); }

    // Tests that call setOrigins leave the service pointing at a responder that is gone once they
    // return. Clearing the registry and registering again brings back the simulator's origins, and
    // clearFaults() drops injected faults that were not used up.
    void init() {
        Registry::clear();
        sim_->registerService();
        sim_->clearFaults();
    }

    // The registered service goes first, then the simulator it talks to.
    void cleanupTestCase() {
        Registry::clear();
        sim_.reset();
    }

    // Only the row's index travels as test data; requestTexts() looks the operation and its
    // expected text up in a table of its own.
    void requestTexts_data() {
        QTest::addColumn<int>("row");
        const QList<RequestText> rows = requestTextTable();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }

    // Byte for byte as the market-data service expects them, on the host each belongs to.
    void requestTexts() {
        QFETCH(int, row);
        // Has to be a copy: at() returns a reference into a temporary list that is gone at the end
        // of this statement.
        const RequestText text = requestTextTable().at(row);
        TestResponder responder;
        // All four origins lead to the same responder, so the request is caught whichever host it
        // belongs to. eachOperationGoesToItsHost() checks the hosts.
        OutNetwordHttpService::getHttp().setOrigins({originOf(responder), originOf(responder), originOf(responder),
                                                      originOf(responder)});
        // The clock is read on both sides of the operation, so the time in the request must lie
        // between the two readings.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        waitForSettled(text.operation());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // Exactly one request: a retry or a second look-up would fail here.
        QCOMPARE(responder.requests.size(), 1);
        const TestResponder::Request &request = responder.requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(withTimeMarked(request.target, before, after), text.expected);
        QCOMPARE(request.header("User-Agent"), QByteArray(OutNetwordHttpService::userAgent));
        // Requests to this outside service must carry neither of these headers; -1 means the
        // header is absent.
        QCOMPARE(request.indexOf("Authorization"), -1);
        QCOMPARE(request.indexOf("sign"), -1);
    }

    void eachOperationGoesToItsHost() {
        TestResponder quote, history, datacenter, search;
        // The position in the list decides the host: quotes, history, data centre, search.
        OutNetwordHttpService::getHttp().setOrigins(
            {originOf(quote), originOf(history), originOf(datacenter), originOf(search)});
        waitForSettled(ignoringResult(getHangqingData(u"1.000300"_s)));
        waitForSettled(ignoringResult(getChengjiaoData()));
        waitForSettled(ignoringResult(getZijinData()));
        waitForSettled(ignoringResult(query_finance_item_price(u"1.000300"_s)));
        waitForSettled(ignoringResult(getDailyKlines(u"1.000300"_s, u"20240101"_s, u"20240614"_s, 100)));
        waitForSettled(ignoringResult(getNorthMoneyFlow()));
        waitForSettled(ignoringResult(searchSuggest(u"茅台"_s)));
        // Quotes, turnover, fund flows and the single price share the quote host, which makes
        // four; the other three hosts get one request each.
        QCOMPARE(quote.requests.size(), 4);
        QCOMPARE(history.requests.size(), 1);
        QCOMPARE(datacenter.requests.size(), 1);
        QCOMPARE(search.requests.size(), 1);
    }

    // The price is f43 divided by ten to the power f59, written with at least one decimal: 345678
    // with 2 gives "3456.78", 1500 with 3 gives "1.5", and 12 with 0 gives "12.0". A dash or null
    // in place of a number gives an empty text.
    void priceText_data() {
        QTest::addColumn<QByteArray>("f43");
        QTest::addColumn<QByteArray>("f59");
        QTest::addColumn<QString>("price");
        QTest::newRow("two decimals") << QByteArray("345678") << QByteArray("2") << u"3456.78"_s;
        QTest::newRow("whole number") << QByteArray("12") << QByteArray("0") << u"12.0"_s;
        QTest::newRow("trailing zeros dropped") << QByteArray("1500") << QByteArray("3") << u"1.5"_s;
        QTest::newRow("four decimals") << QByteArray("71893") << QByteArray("4") << u"7.1893"_s;
        QTest::newRow("whole after scaling") << QByteArray("180000") << QByteArray("2") << u"1800.0"_s;
        // The power is taken as a real number: ten to the 0.5 is about 3.1623, and 1000 divided by
        // that is 316.2277660168379.
        QTest::newRow("not a whole f59") << QByteArray("1000") << QByteArray("0.5") << u"316.2277660168379"_s;
        // The quotes are part of the value, so the reply holds the JSON string "-" and not a bare
        // dash, which would be invalid JSON.
        QTest::newRow("dash price") << QByteArray(R"("-")") << QByteArray("2") << QString();
        QTest::newRow("dash decimals") << QByteArray("345678") << QByteArray(R"("-")") << QString();
        QTest::newRow("null price") << QByteArray("null") << QByteArray("2") << QString();
    }

    void priceText() {
        QFETCH(QByteArray, f43);
        QFETCH(QByteArray, f59);
        QFETCH(QString, price);
        TestResponder responder;
        responder.reply(200, priceReply(f43, f59));
        // The price is asked of the quote host alone, so the other origins can stay empty.
        OutNetwordHttpService::getHttp().setOrigins({originOf(responder), {}, {}, {}});
        const QString text = waitForResult(query_finance_item_price(u"1.600519"_s));
        QCOMPARE(text, price);
    }

    void priceFromTheSimulator() {
        const QString price = waitForResult(query_finance_item_price(u"1.600519"_s));
        // Even a whole price keeps one decimal, and this security has two at most.
        QVERIFY2(QRegularExpression(u"^\\d+\\.\\d{1,2}$"_s).match(price).hasMatch(), qPrintable(price));
        const QString fx = waitForResult(query_finance_item_price(u"133.USDCNH"_s));
        QVERIFY2(fx.toDouble() > 6 && fx.toDouble() < 8, qPrintable(fx));
    }

    // The two f6 amounts are added, divided by 100,000,000 and rounded to a whole number. In the
    // first row the sum is 1,211,111,111,001.5, so 12111.11 becomes "12111"; in the second 1.5
    // becomes "2"; in the third 0.49999999 becomes "0".
    void turnover_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("yi");
        QTest::newRow("rounds down") << QByteArray("512345678901.0") << QByteArray("698765432100.5") << u"12111"_s;
        QTest::newRow("half rounds up") << QByteArray("100000000") << QByteArray("50000000") << u"2"_s;
        QTest::newRow("below a half") << QByteArray("0") << QByteArray("49999999") << u"0"_s;
    }

    void turnover() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, yi);
        TestResponder responder;
        responder.reply(200, R"({"rc":0,"data":{"total":2,"diff":[{"f6":)" + first + R"(,"f12":"000001"},{"f6":)" +
                                 second + R"(,"f12":"399001"}]}})");
        OutNetwordHttpService::getHttp().setOrigins({originOf(responder), {}, {}, {}});
        QCOMPARE(waitForResult(getChengjiaoData()), yi);
    }

    // Replies the service gives when it has nothing: an empty result, not an error.
    void emptyReplies() {
        TestResponder responder;
        OutNetwordHttpService::getHttp().setOrigins(
            {originOf(responder), originOf(responder), originOf(responder), originOf(responder)});
        responder.reply(200, R"({"rc":0,"data":null})");
        QCOMPARE(waitForResult(getDailyKlines(u"1.000300"_s, u"20240615"_s, u"20240616"_s, 100)), QJsonArray());
        responder.reply(200, R"({"rc":0,"data":{"total":0}})");
        // With no "diff" list in the reply the quotes come back as a JSON null, not as an empty
        // array like the klines above, so callers have to tell the two apart.
        QVERIFY(waitForResult(getHangqingData(u"1.999999"_s)).isNull());
        responder.reply(200, R"({"QuotationCodeTable":{"Data":null,"Status":0}})");
        QCOMPARE(waitForResult(searchSuggest(u"无此证券"_s)), QJsonArray());
        // The content type says plain text, yet the body is still decoded as JSON.
        responder.reply(200, R"({"QuotationCodeTable":{"Data":[{"Name":"贵州茅台"}]}})", "text/plain;charset=UTF-8");
        QCOMPARE(waitForResult(searchSuggest(u"茅台"_s)).size(), 1);
    }

    void repliesWithoutTheirObjectFail() {
        TestResponder responder;
        OutNetwordHttpService::getHttp().setOrigins(
            {originOf(responder), originOf(responder), originOf(responder), originOf(responder)});
        // The turnover needs both markets; with a single entry it fails rather than passing off
        // half the sum as the whole.
        responder.reply(200, R"({"rc":0,"data":{"total":1,"diff":[{"f6":1}]}})");
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getChengjiaoData()));
        // Here the QuotationCodeTable object itself is absent, which is an error; emptyReplies()
        // has the object with null "Data", which means nothing was found.
        responder.reply(200, R"({"Status":0})");
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(searchSuggest(u"茅台"_s)));
        responder.reply(200, R"({"success":true})", "text/plain");
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getNorthMoneyFlow()));
    }

    void simulatorReplies() {
        // An unknown id is left out of the reply and does not spoil the rest: four ids asked for,
        // three quotes back.
        const QJsonValue quotes = waitForResult(getHangqingData(u"1.000300,0.399006,100.HSI,oops"_s));
        QCOMPARE(quotes.toArray().size(), 3);
        for (const QJsonValue &quote : quotes.toArray()) {
            // A value that is not available comes as a string such as "-", which isDouble()
            // rejects.
            QVERIFY(quote[u"f2"_s].isDouble());
            QVERIFY(quote[u"f3"_s].isDouble());
        }
        QVERIFY(waitForResult(getHangqingData(u"oops"_s)).isNull());

        QVERIFY(waitForResult(getChengjiaoData()).toLongLong() > 0);

        // The fixed clock stands after the close of a Friday: the whole day's 240 minutes.
        const QJsonArray minutes = waitForResult(getZijinData());
        QCOMPARE(minutes.size(), 240);
        QVERIFY(minutes.first().toString().split(u',').size() >= 6);

        const QJsonArray days =
            waitForResult(getDailyKlines(u"1.000300"_s, u"20230101"_s, u"20240614"_s, 100));
        // The range holds far more than 100 trading days, so the limit keeps the latest ones, up
        // to the end date.
        QCOMPARE(days.size(), 100);
        // Each day is a comma-separated text that starts with its date, year first, so comparing
        // texts compares dates: oldest first.
        QVERIFY(days.first().toString() < days.last().toString());
        QVERIFY(days.last().toString().startsWith(u"2024-06-14,"_s));
        // A weekend alone holds no trading day.
        QCOMPARE(waitForResult(getDailyKlines(u"1.000300"_s, u"20240615"_s, u"20240616"_s, 100)), QJsonArray());

        // Labelled as text, decoded all the same.
        const QJsonArray north = waitForResult(getNorthMoneyFlow());
        QCOMPARE(north.size(), 100);
        // Newest first, the reverse of the klines, as the request sorts by TRADE_DATE descending.
        QVERIFY(north.first()[u"TRADE_DATE"_s].toString() > north.last()[u"TRADE_DATE"_s].toString());
        QVERIFY(north.first()[u"NET_DEAL_AMT"_s].isDouble());

        const QJsonArray found = waitForResult(searchSuggest(u"贵州茅台"_s));
        QCOMPARE(found.size(), 1);
        // This is the form of id that query_finance_item_price() takes.
        QCOMPARE(found.first()[u"QuoteID"_s].toString(), u"1.600519"_s);
    }

    void brokenReplies_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("klinesEmpty");  // getDailyKlines gives [] instead of failing
        QTest::newRow("HTTP 500") << QByteArray("http500") << false;
        QTest::newRow("not JSON") << QByteArray("nonjson") << false;
        QTest::newRow("cut short") << QByteArray("cut") << false;
        // For klines a missing payload reads as a range without trading days, so the result is [];
        // the other operations treat it as a failure, apart from the price, which becomes "".
        QTest::newRow("no payload") << QByteArray("nodata") << true;
    }

    // Only the price catches failures; every other operation passes them to its caller.
    void brokenReplies() {
        QFETCH(QByteArray, kind);
        QFETCH(bool, klinesEmpty);
        // Each path gets one spoilt reply for each operation below that uses it. The quotes path
        // gets two, because getHangqingData() and getChengjiaoData() both read it; with only one,
        // the second call would get a good reply and not throw.
        for (const char *path : {"/api/qt/ulist.np/get", "/api/qt/stock/get", "/api/qt/stock/fflow/kline/get",
                                 "/api/qt/stock/kline/get", "/api/data/v1/get", "/api/suggest/get"})
            sim_->inject(path, kind.constData(), 0, path == QByteArray("/api/qt/ulist.np/get") ? 2 : 1);

        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getHangqingData(u"1.000300"_s)));
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getChengjiaoData()));
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getZijinData()));
        QCOMPARE(waitForResult(query_finance_item_price(u"1.600519"_s)), QString());
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getNorthMoneyFlow()));
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(searchSuggest(u"茅台"_s)));
        if (klinesEmpty) {
            QCOMPARE(waitForResult(getDailyKlines(u"1.000300"_s, u"20240101"_s, u"20240614"_s, 100)), QJsonArray());
        } else {
            QVERIFY_THROWS_EXCEPTION(
                RequestFailed, waitForResult(getDailyKlines(u"1.000300"_s, u"20240101"_s, u"20240614"_s, 100)));
        }
    }

    void dashValues() {
        sim_->inject("/api/qt/stock/get", "dash");
        QCOMPARE(waitForResult(query_finance_item_price(u"1.600519"_s)), QString());
        sim_->inject("/api/qt/ulist.np/get", "dash");
        // A dashed amount is not counted as 0, which would give a turnover that looks real but is
        // too low.
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(getChengjiaoData()));
    }

    // The simulator answers after 8 s; the receive time-out gives up before, and the price is "".
    void stalledPrice() {
        sim_->inject("/api/qt/stock/get", "slow", 8000);
        QCOMPARE(waitForResult(query_finance_item_price(u"1.600519"_s)), QString());
        sim_->inject("/api/qt/ulist.np/get", "slow", 8000);
        // Written out with try and catch because the message is checked as well as the type. QFAIL
        // records the failure and leaves the test, so it does not end up in the handler.
        try {
            waitForResult(getHangqingData(u"1.000300"_s));
            QFAIL("a stalled quote request must fail");
        } catch (const RequestFailed &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"the market-data service did not answer in time"_s);
        }
    }

private:
    // Lives from initTestCase() to cleanupTestCase() and is shared by all tests.
    std::unique_ptr<MarketsimFixture> sim_;
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestMarketData)
#include "test_market_data.moc"

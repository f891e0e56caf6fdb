/*
 * Checks the market dashboard, its fund-flow chart and its tabs page under a fixed clock and a
 * faked market. A dashboard test first points the market service at a MarketsimFixture or a
 * TestResponder and sets the clock, and then calls open(), because loading starts as soon as the
 * page is there. From then on it reads the result from the page's state, labels and chart points,
 * or from the number of requests the faked side received. The simulator gives plausible data for a
 * moment in time, and the responder gives exact figures whose rounding and colours can be worked
 * out by hand. The window, stores and navigator are rebuilt around each test, while the test
 * services live for the whole run.
 */
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

#include "app_test_support.h"
#include "components/layout/expansion_title_card.h"
#include "controller/shouyili_daterange_ctl.h"
#include "marketsim_fixture.h"
#include "navigator.h"
#include "pages/hangqing.h"
#include "pages/hangqing_state.h"
#include "pages/hangqing_tabs_page.h"
#include "pages/hangqing_zijin_chart.h"
#include "pages/north_flow.h"
#include "pages/north_flow_state.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/http_service.h"
#include "test_responder.h"
#include "test_services.h"
#include "utils/clock.h"
#include "utils/number_text.h"
#include "utils/theme.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

namespace {

// The same text goes to the simulator and to setClock(), so the market's time and the app's time
// agree. It must keep the form yyyy-MM-dd HH:mm, which setClock() parses.
constexpr char saturday[] = "2024-06-15 10:30";
constexpr char wednesdayMorning[] = "2024-06-12 10:30";

// The time is parsed once and captured by value, so the app's clock stands still until the next
// call. Timers still run in real time: ticks come and go while the displayed minute stays the
// same.
void setClock(const char *now) {
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(now), u"yyyy-MM-dd HH:mm"_s);
    clock_now::setForTesting([time] { return time; });
}

// How many market-data requests of `path` the simulator has received.
qsizetype requestCount(const MarketsimFixture &sim, const QString &path) {
    // A blocking call, made outside the services under test, so asking for the count adds no
    // market-data request to it. The simulator's port is taken from its origin.
    const HttpResponse response = HttpClient(QUrl(sim.origin()).port()).get("/_sim/requests");
    // A reply that is not JSON, or has no "requests" member, gives an empty array and so a count
    // of 0.
    const QJsonArray requests =
        QJsonDocument::fromJson(QByteArray::fromStdString(response.body))[u"requests"_s].toArray();
    return std::count_if(requests.begin(), requests.end(), [&](const QJsonValue &request) {
        // Compared by prefix because a target carries its query string behind the path.
        return request[u"target"_s].toString().startsWith(path);
    });
}

// Quotes and turnover are both requested from this path, so one load of the dashboard counts twice
// here: first the quotes, then the turnover.
const QString quotesPath = u"/api/qt/ulist.np/get"_s;
const QString zijinPath = u"/api/qt/stock/fflow/kline/get"_s;

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Quotes for 沪深300 (up 0.01) and 创业板 (flat); their f6 make the turnover 3000 亿.
QByteArray twoQuotes() {
    // The figures sit where formatting matters: 3456.78 must round up to 3456.8, 2000.04 must keep
    // its decimal as 2000.0, and a change of 0.01 is small but still counts as a rise. The two f6
    // values add up to 300,000,000,000, which divided by 100,000,000 is 3000.
    const QJsonArray diff{
        QJsonObject{{u"f12"_s, u"000300"_s}, {u"f2"_s, 3456.78}, {u"f3"_s, 0.01}, {u"f6"_s, 100000000000.0}},
        QJsonObject{{u"f12"_s, u"399006"_s}, {u"f2"_s, 2000.04}, {u"f3"_s, 0}, {u"f6"_s, 200000000000.0}}};
    return json({{u"data"_s, QJsonObject{{u"diff"_s, diff}}}});
}

// Two minutes of fund flows: 主力 at position 1, 小单 at 2, 大单 at 5.
QByteArray twoMinutesOfFlows() {
    // Amounts one unit apart on either side of a rounding step: 149999999 is 1.49999999 亿 and
    // rounds to 1, while 150000000 is 1.5 亿 and rounds to 2. The negative amounts test the same
    // step below zero. Positions 3 and 4 stay 0, so a line that read the wrong position would show
    // up as flat.
    const QJsonArray klines{u"2024-06-12 09:31,149999999.0,-150000000.0,0,0,150000000.0"_s,
                            u"2024-06-12 09:32,-150000000.0,149999999.0,0,0,-149999999.0"_s};
    return json({{u"data"_s, QJsonObject{{u"klines"_s, klines}}}});
}

// Label names repeat from item to item, so the search goes through the item's own widget first.
// Both the item and the label have to exist, since neither lookup is checked for null.
QString labelText(QWidget *root, const QString &secid, const char *name) {
    return root->findChild<QWidget *>(u"item_"_s + secid)->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// Reads the colour from the label's palette and returns it as "#rrggbb" text, which makes a failed
// comparison readable.
QString labelColor(QWidget *root, const QString &secid, const char *name) {
    return root->findChild<QWidget *>(u"item_"_s + secid)->findChild<QLabel *>(QString::fromLatin1(name))
        ->palette().color(QPalette::WindowText).name();
}

// The index is the order in which the series were added to the chart: 0 is 主力, 1 is 大单 and 2 is
// 小单. The cast relies on the series at that index being a QLineSeries.
QList<QPointF> linePoints(HangQingDashbord *dashboard, int line) {
    const auto *view = dashboard->findChild<QChartView *>(u"zijinChart"_s);
    return static_cast<QLineSeries *>(view->chart()->series().at(line))->points();
}

}  // namespace

class TestHangqing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { services_ = std::make_unique<TestServices>(); }

    // The window comes first because the toast and the navigator are built on it. The navigator
    // goes into the registry unowned, so the registry must not be left holding it once the window
    // is gone; cleanup() sees to that.
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QStackedWidget>();
        window_->resize(420, 900);
        Registry::put(std::make_unique<Toast>(window_.get()));
        Registry::put(std::make_unique<ShouyiliDateRangeController>());  // the index detail's chart
        Registry::put(std::make_unique<HttpService>())
            .init(QString::fromStdString(services_->server().baseUrl()) + u"/api"_s);
        navigator_ = new Navigator(window_.get(), window_.get());
        Registry::putUnowned(*navigator_);
        // Without a shown window isVisible() would be false for every label in it, whatever the
        // dashboard does.
        window_->show();
    }

    // The order matters. The navigator leaves the registry while it still exists, then the window
    // takes the pages down while the stores they may use are still there. The empty function
    // replaces the one from setClock(), so a fixed time does not leak into the next test.
    void cleanup() {
        Registry::remove(*navigator_);
        window_.reset();
        clock_now::setForTesting({});
        stores_.reset();
    }

    void cleanupTestCase() { services_.reset(); }

    // Quotes, turnover and flows are loaded once; the first tick outside trading hours cancels the
    // fund-flow timer, and the quote timer's ticks send nothing.
    void aClosedMarketLoadsOnceAndSendsNothingMore() {
        MarketsimFixture sim(saturday);
        sim.registerService();
        setClock(saturday);
        auto *dashboard = open();
        // Cuts the intervals to 40 ms so that ticks arrive within the test. The state belongs to
        // the dashboard, so this can only follow open().
        dashboard->state().setTickIntervals(40, 40);
        // The turnover is requested after the quotes have arrived, so a filled turnover means that
        // both replies are in.
        QTRY_VERIFY(!dashboard->state().turnover().isEmpty());
        QTRY_COMPARE(dashboard->findChild<QLabel *>(u"tipsTitle"_s)->text(), u"欢迎使用岚溪理财，点击查看使用说明"_s);
        QTRY_VERIFY(!dashboard->state().isZijinTimerActive());
        QTest::qWait(400);  // ten quote ticks
        QVERIFY(dashboard->state().isQuoteTimerActive());
        QCOMPARE(requestCount(sim, quotesPath), 2);  // the quotes and the turnover
        QCOMPARE(requestCount(sim, zijinPath), 1);
        // The simulator decides the figure, so the expected text is built from the state; what is
        // checked is the separators and the wording around it.
        QCOMPARE(dashboard->findChild<QLabel *>(u"turnover"_s)->text(),
                 u"成交金额  "_s + withThousandsSeparators(dashboard->state().turnover()) + u"(亿)"_s);
        saveScreenshot(window_.get(), u"hangqing_closed_market"_s);
    }

    // Beside the clock the dashboard tells whether the market trades: a weekday without a session
    // (the National Day week) is told from the simulator's fund flows.
    void theClockSaysWhetherTheMarketIsOpen_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("before the open") << u"2024-06-12 09:05"_s << u"2024-06-12 09:05  未开盘"_s;
        // 2024-10-02 is a Wednesday, so neither the weekday nor the hour gives the holiday away.
        QTest::newRow("a weekday without trading") << u"2024-10-02 10:30"_s << u"2024-10-02 10:30  休市"_s;
        QTest::newRow("a Saturday") << QString::fromLatin1(saturday) << u"2024-06-15 10:30  休市"_s;
        QTest::newRow("trading") << QString::fromLatin1(wednesdayMorning) << u"2024-06-12 10:30  交易中"_s;
    }

    void theClockSaysWhetherTheMarketIsOpen() {
        QFETCH(QString, now);
        QFETCH(QString, text);
        // Keeps the bytes alive for the whole test. Both calls below take a bare pointer, and a
        // pointer into a temporary would dangle after its statement.
        const QByteArray at = now.toLatin1();
        MarketsimFixture sim(at.constData());
        sim.registerService();
        setClock(at.constData());
        auto *dashboard = open();
        QTRY_VERIFY(!dashboard->state().turnover().isEmpty());
        auto *clock = dashboard->findChild<QLabel *>(u"marketClock"_s);
        // Retried because the holiday row can only become right once the fund flows have arrived.
        QTRY_COMPARE(clock->text(), text);
        QVERIFY(clock->isVisible());
        // The row's name becomes part of the file name, so "before the open" is saved as
        // hangqing_clock_before_the_open and the rows do not overwrite each other.
        saveScreenshot(window_.get(), u"hangqing_clock_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // Opened before 09:00 the fund flows stop with the first tick and keep the last session: past
    // the open they do not make a trading day read as a day without trading.
    void flowsFromBeforeTheOpenDoNotCloseTheMarket() {
        MarketsimFixture sim("2024-06-12 08:55");
        sim.registerService();
        setClock("2024-06-12 08:55");
        auto *dashboard = open();
        dashboard->state().setTickIntervals(40, 40);
        QTRY_VERIFY(!dashboard->state().isZijinTimerActive());
        QTRY_VERIFY(!dashboard->state().zijinRecords().isEmpty());
        // Makes sure that the test starts from the case it is about: the records held end on the
        // day before.
        QVERIFY(dashboard->state().zijinRecords().last().toString().startsWith(u"2024-06-11"_s));
        // Only the app's clock moves. The fund-flow timer is already off, so the records still end
        // on 2024-06-11 while the clock has passed the open.
        setClock("2024-06-12 10:00");
        auto *clock = dashboard->findChild<QLabel *>(u"marketClock"_s);
        QTRY_COMPARE(clock->text(), u"2024-06-12 10:00  交易中"_s);
    }

    void anOpenMarketRefreshesOnTicks() {
        MarketsimFixture sim(wednesdayMorning);
        sim.registerService();
        setClock(wednesdayMorning);
        auto *dashboard = open();
        // The first interval is that of the quotes, the second that of the fund flows.
        dashboard->state().setTickIntervals(50, 100);
        // Lower bounds, as the number of ticks depends on the speed of the machine. Three
        // fund-flow requests mean the first load and at least two ticks, so the timer has gone on
        // after its first tick.
        QTRY_VERIFY(requestCount(sim, zijinPath) >= 3);
        QTRY_VERIFY(requestCount(sim, quotesPath) >= 8);
        QVERIFY(dashboard->state().isZijinTimerActive());
        QVERIFY(!dashboard->state().zijinRecords().isEmpty());
        // No event is processed while the two sizes are read, so both belong to the same load.
        QCOMPARE(linePoints(dashboard, 0).size(), dashboard->state().zijinRecords().size());

        // What the simulator quotes is what the item shows.
        const QJsonObject quote = waitForResult(getHangqingData(u"1.000300"_s)).toArray().first().toObject();
        // The quote above was fetched separately from the dashboard's own, so the first comparison
        // is retried until a tick has brought the item to the same figure. The price is shown with
        // one decimal.
        QTRY_COMPARE(labelText(dashboard, u"1.000300"_s, "price"), QString::number(quote[u"f2"_s].toDouble(), 'f', 1));
        QCOMPARE(labelText(dashboard, u"1.000300"_s, "zdf"), HangQingDashbord::zdfText(quote[u"f3"_s].toDouble()));
        saveScreenshot(window_.get(), u"hangqing_open_market"_s);
    }

    // Exact figures from a scripted market: matched items, an unmatched one, colours by sign (an
    // unchanged quote neutral grey), the turnover line before and after its result, and the
    // rounding of the fund flows.
    void figuresAndColoursFromAScriptedMarket() {
        TestResponder market;
        // This one reply serves both the quotes and the turnover, as they share the path.
        market.replyEnvelopeFor(quotesPath.toUtf8(), twoQuotes());
        market.replyEnvelopeFor(zijinPath.toUtf8(), twoMinutesOfFlows());
        pointMarketAt(market);
        setClock(saturday);
        auto *dashboard = open();
        // Nothing has run the event loop since open(), so no reply can have been handled yet and
        // the line must still be without its figure.
        QCOMPARE(dashboard->findChild<QLabel *>(u"turnover"_s)->text(), u"成交金额  (亿)"_s);
        QTRY_COMPARE(dashboard->findChild<QLabel *>(u"turnover"_s)->text(), u"成交金额  3,000(亿)"_s);
        QTRY_COMPARE(linePoints(dashboard, 0).size(), 2);

        const QString red = u"#f44336"_s;
        const QString grey = theme::flat.name();
        QCOMPARE(labelText(dashboard, u"1.000300"_s, "zdf"), u"0.01%"_s);
        QCOMPARE(labelText(dashboard, u"1.000300"_s, "price"), u"3456.8"_s);
        QCOMPARE(labelColor(dashboard, u"1.000300"_s, "zdf"), red);
        QCOMPARE(labelColor(dashboard, u"1.000300"_s, "price"), red);
        QCOMPARE(labelText(dashboard, u"0.399006"_s, "zdf"), u"0.0%"_s);
        QCOMPARE(labelText(dashboard, u"0.399006"_s, "price"), u"2000.0"_s);
        QCOMPARE(labelColor(dashboard, u"0.399006"_s, "zdf"), grey);
        // No quote matches 中证A50.
        QCOMPARE(labelText(dashboard, u"2.930050"_s, "zdf"), u"0.0%"_s);
        QCOMPARE(labelText(dashboard, u"2.930050"_s, "price"), u"0.0"_s);
        QCOMPARE(labelColor(dashboard, u"2.930050"_s, "price"), grey);

        // The x value is the index of the minute, the y value the amount in whole 亿. For 主力,
        // 149999999 gives 1 and -150000000 gives -2: halves round away from zero.
        QCOMPARE(linePoints(dashboard, 0), (QList<QPointF>{{0, 1}, {1, -2}}));   // 主力
        // Read from position 5, the last one: 150000000 gives 2 and -149999999 gives -1. The
        // series stand in another order than the fields, since 大单 comes before 小单 here.
        QCOMPARE(linePoints(dashboard, 1), (QList<QPointF>{{0, 2}, {1, -1}}));   // 大单
        QCOMPARE(linePoints(dashboard, 2), (QList<QPointF>{{0, -2}, {1, 1}}));   // 小单
        saveScreenshot(window_.get(), u"hangqing_scripted"_s);
    }

    void changeTexts_data() {
        QTest::addColumn<double>("zdf");
        QTest::addColumn<QString>("text");
        // QString::number() with its default format would turn 0.00001 into "1e-05" and -2.0 into
        // "-2", which is why the dashboard has a text function of its own.
        QTest::newRow("tiny, not 1e-05%") << 0.00001 << u"0.00001%"_s;
        QTest::newRow("whole keeps one decimal") << -2.0 << u"-2.0%"_s;
        QTest::newRow("as received") << 1.23 << u"1.23%"_s;
    }

    void changeTexts() {
        QFETCH(double, zdf);
        QFETCH(QString, text);
        QCOMPARE(HangQingDashbord::zdfText(zdf), text);
    }

    // Each left label is the whole number its grid line stands at, however narrow the day's range,
    // and the lines start 40 px in, whatever the labels' width.
    void fundFlowLabelsMatchTheirLines_data() {
        // Each minute has the form of a fund-flow record, with "t" in place of the time, as these
        // checks do not look at it.
        QTest::addColumn<QStringList>("minutes");
        QTest::newRow("flat day") << QStringList{u"t,0,0,0,0,0"_s};
        // All three amounts are less than half an 亿 from zero, so after rounding this day has no
        // range left to spread labels over.
        QTest::newRow("under one 亿") << QStringList{u"t,30000000,-20000000,0,0,10000000"_s};
        QTest::newRow("one 亿 apart") << QStringList{u"t,120000000,-30000000,0,0,0"_s};
        QTest::newRow("three 亿 apart") << QStringList{u"t,150000000,-150000000,0,0,0"_s};
        // From 520 down to -310, for labels of up to four characters: the widest case for the
        // fixed left margin.
        QTest::newRow("hundreds of 亿") << QStringList{u"t,52000000000,-31000000000,0,0,900000000"_s};
    }

    void fundFlowLabelsMatchTheirLines() {
        QFETCH(QStringList, minutes);
        HangQingZijinChart chart;
        chart.resize(360, 200);
        chart.show();
        // The plot area read below depends on the chart's layout, so the chart has to be on
        // screen, and the events after setRecords() have to be processed first.
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setRecords(QJsonArray::fromStringList(minutes));
        QCoreApplication::processEvents();
        auto *axis = qobject_cast<QCategoryAxis *>(chart.chartView()->chart()->axes(Qt::Vertical).first());
        const QStringList labels = axis->categoriesLabels();
        QVERIFY(!labels.isEmpty());
        for (const QString &label : labels) {
            // A narrow range is where rounded labels could repeat. The axis finds a line by its
            // label, so the next check also needs each label to be unique.
            QCOMPARE(labels.count(label), 1);
            // A grid line at 0.5 labelled "1" would fail here, since 0.5 is not 1.
            QCOMPARE(axis->endValue(label), label.toDouble());
        }
        QCOMPARE(chart.chartView()->chart()->plotArea().left(), double(HangQingZijinChart::leftLabelsWidth));
        QVERIFY(chart.chartView()->chart()->plotArea().right() > chart.width() - 20);
        // Pins the number itself. The comparison of the plot area uses the same constant and would
        // pass with a changed one.
        QCOMPARE(HangQingZijinChart::leftLabelsWidth, 40);
    }

    // A reply without quotes changes nothing and fetches no turnover.
    void aReplyWithoutQuotesChangesNothing() {
        TestResponder market;
        // The reply is valid and has a data object, but no diff list in it.
        market.replyEnvelopeFor(quotesPath.toUtf8(), R"({"data":{"total":0}})");
        pointMarketAt(market);
        setClock(saturday);
        auto *dashboard = open();
        QTRY_VERIFY(market.count(quotesPath.toUtf8()) == 1);
        // Leaves time for a turnover request to go out. It would use the same path and raise the
        // count to 2.
        QTest::qWait(100);
        QCOMPARE(market.count(quotesPath.toUtf8()), 1);
        QCOMPARE(dashboard->findChild<QLabel *>(u"turnover"_s)->text(), u"成交金额  (亿)"_s);
        QCOMPARE(labelText(dashboard, u"1.000300"_s, "price"), u"0.0"_s);
    }

    void onlyItemsWithAProviderOpenTheIndexDetail() {
        TestResponder market;
        market.replyEnvelopeFor(quotesPath.toUtf8(), twoQuotes());
        pointMarketAt(market);
        setClock(saturday);
        auto *dashboard = open();
        QSignalSpy opened(dashboard, &HangQingDashbord::detailOpened);
        // None of these three items has a provider, so a click must leave the dashboard as the
        // only page, at depth 1.
        for (const QString &secid : {u"2.930050"_s, u"100.NDX"_s, u"220.TM"_s}) {
            QTest::mouseClick(dashboard->findChild<QWidget *>(u"item_"_s + secid), Qt::LeftButton);
            QCOMPARE(navigator_->depth(), 1);
        }
        QCOMPARE(opened.count(), 0);
        QTest::mouseClick(dashboard->findChild<QWidget *>(u"item_1.000300"_s), Qt::LeftButton);
        QCOMPARE(navigator_->topRoute(), u"/zhishu/detail"_s);
        QCOMPARE(opened.count(), 1);
        // The code is the secid without its market prefix: "1.000300" becomes "000300".
        QCOMPARE(opened.first().first().toMap(),
                 (QVariantMap{{u"code"_s, u"000300"_s}, {u"provider"_s, u"zz"_s}}));
    }

    // The northbound chart exists only while its card is open, and each opening loads anew.
    void theNorthboundCardCreatesItsChartWhenOpened() {
        MarketsimFixture sim(saturday);
        sim.registerService();
        setClock(saturday);
        auto *dashboard = open();
        auto *card = findCard(dashboard, u"北向资金"_s);
        QVERIFY(!card->isExpanded());
        QVERIFY(!dashboard->findChild<NorthMoneyFlowView *>());
        card->setExpanded(true);
        // Looked up with no event loop in between: the chart has to be created within
        // setExpanded() itself.
        QPointer<NorthMoneyFlowView> first = dashboard->findChild<NorthMoneyFlowView *>();
        QVERIFY(first);
        QTRY_COMPARE(requestCount(sim, u"/api/data/v1/get"_s), 1);
        QTRY_COMPARE(first->state().records().size(), 100);
        QTest::qWait(300);  // the scroll to the newest day
        saveScreenshot(window_.get(), u"hangqing_northbound_open"_s);
        card->setExpanded(false);
        // The QPointer is null right after closing, so the chart is deleted at once and not left
        // for the event loop.
        QVERIFY(!first);
        card->setExpanded(true);
        QVERIFY(dashboard->findChild<NorthMoneyFlowView *>());
        QTRY_COMPARE(requestCount(sim, u"/api/data/v1/get"_s), 2);
    }

    // Leaving the dashboard's tab closes it, timers and all; coming back opens a fresh one.
    void theTabsPageKeepsOnlyTheTabInView() {
        MarketsimFixture sim(wednesdayMorning);
        sim.registerService();
        setClock(wednesdayMorning);
        auto *page = new HangQingTabsPage;
        navigator_->push(page);
        QPointer<HangQingDashbord> dashboard = qobject_cast<HangQingDashbord *>(page->currentView());
        QVERIFY(dashboard);
        // Waits for the first dashboard's request before leaving the tab. The count of 2 at the
        // end can then only come from the new dashboard.
        QTRY_COMPARE(requestCount(sim, zijinPath), 1);
        saveScreenshot(window_.get(), u"hangqing_tabs"_s);
        page->tabBar()->setCurrentIndex(1);
        // Checked right after the switch: a dashboard that was merely hidden, or deleted later,
        // would fail.
        QVERIFY(!dashboard);
        QVERIFY(!page->findChild<HangQingDashbord *>());
        page->tabBar()->setCurrentIndex(0);
        QVERIFY(qobject_cast<HangQingDashbord *>(page->currentView()));
        QTRY_COMPARE(requestCount(sim, zijinPath), 2);
    }

    // Requests still out when the dashboard closes are aborted then, not waited out.
    void closingWhileRequestsAreOut() {
        MarketsimFixture sim(wednesdayMorning);
        sim.registerService();
        setClock(wednesdayMorning);
        // Holds each answer back for 300 ms, so the requests are certain to be open when the
        // dashboard is deleted.
        sim.inject(quotesPath.toUtf8().constData(), "slow", 300);
        sim.inject(zijinPath.toUtf8().constData(), "slow", 300);
        QPointer<HangQingDashbord> dashboard = open();
        dashboard->state().setTickIntervals(20, 20);
        QTRY_VERIFY(requestCount(sim, quotesPath) >= 1);
        // The wait ends well before the answers are due, so a line in the log comes from closing
        // the page and not from a late reply.
        const QByteArray log = capturedStdout([&] {
            delete dashboard;
            QTest::qWait(100);  // the answers would come 300 ms after the requests
        });
        QVERIFY(!dashboard);
        QVERIFY2(log.contains(quotesPath.toUtf8() + " aborted: its screen closed"), log.constData());
    }

private:
    // The market service and the clock must be set before this call. No event loop runs in here,
    // so the caller gets the dashboard before any reply has been handled and can still set
    // intervals or attach a spy.
    HangQingDashbord *open() {
        auto *dashboard = new HangQingDashbord;
        navigator_->push(dashboard);
        return dashboard;
    }

    // The responder's base URL ends in /api, and the market paths begin with /api themselves.
    // Without removing the path, requests would go to /api/api/qt/... and match no scripted reply.
    static void pointMarketAt(const TestResponder &market) {
        registerMarketService(QUrl(market.baseUrl()).adjusted(QUrl::RemovePath).toString());
    }

    // Returns the first card whose title is equal to the text, or null if there is none. Cards
    // without a title label are skipped.
    static ExpantionTitleCard *findCard(QWidget *root, const QString &title) {
        for (auto *card : root->findChildren<ExpantionTitleCard *>()) {
            const auto *label = card->findChild<QLabel *>(u"cardTitle"_s);
            if (label && label->text() == title)
                return card;
        }
        return nullptr;
    }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QStackedWidget> window_;
    // Not owned: init() sets it anew for each test, and it is dead once cleanup() has dropped the
    // window.
    Navigator *navigator_ = nullptr;
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it; otherwise its meta-object would be missing at link time.
QTEST_MAIN(TestHangqing)
#include "test_hangqing.moc"

/*
 * Checks the page that ranks assets by their return over a chosen range: the request dates, the
 * return computed from closing prices, the labels and the chart. Tests that need fixed prices or
 * count requests point the HTTP service at a TestResponder with pointAt(); others take prices from
 * a market simulator that is started once and shared. The clock is pinned before each test,
 * because the requested dates follow from it. Passes of the state are coroutines, waited for
 * directly or, when a page starts them, by polling for its 22 items.
 */
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QCalendarWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtTest>
#include <set>

#include "app_test_support.h"
#include "marketsim_fixture.h"
#include "pages/global_index_shouyili_bar_chart_view.h"
#include "pages/global_index_shouyili_chart.h"
#include "pages/global_index_shouyili_state.h"
#include "service/out_netword_http_service.h"
#include "test_responder.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "widgets/date_range_dialog.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

// A Wednesday.
const QDateTime wednesday(QDate(2024, 6, 12), QTime(10, 0));

// Builds a kline reply with one record a day from 1 June on; the close is the third comma field,
// the other prices are fillers. An empty list gives an empty klines array. The day is the list
// position, so more than 30 closes would make dates that do not exist.
QByteArray klineReply(const QStringList &closes) {
    QJsonArray klines;
    for (qsizetype i = 0; i < closes.size(); ++i)
        klines.append(u"2024-06-%1,1.0,%2,1.0,1.0,100,100,0,0,0,0"_s.arg(i + 1, 2, 10, QChar(u'0')).arg(closes[i]));
    const QJsonObject reply{{u"rc"_s, 0}, {u"data"_s, QJsonObject{{u"klines"_s, klines}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// "secid beg-end/lmt" of a kline request.
QString windowOf(const TestResponder::Request &request) {
    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
    return query.queryItemValue(u"secid"_s) + u" "_s + query.queryItemValue(u"beg"_s) + u"-"_s +
           query.queryItemValue(u"end"_s) + u"/"_s + query.queryItemValue(u"lmt"_s);
}

QStringList windowsOf(const TestResponder &responder) {
    QStringList windows;
    for (const TestResponder::Request &request : responder.requests)
        windows.append(windowOf(request));
    return windows;
}

// Lets the chart lay its axes out for its present size before a picture is taken.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void pointAt(const TestResponder &responder) {
    // Only scheme, host and port are kept, and the four origins get the same one, so whichever of
    // them the service picks, the request lands in this responder.
    const QString origin = QUrl(responder.baseUrl()).adjusted(QUrl::RemovePath).toString();
    OutNetwordHttpService::getHttp().setOrigins({origin, origin, origin, origin});
}

QJsonObject nasdaq() { return {{u"name"_s, u"纳斯达克"_s}, {u"secid"_s, u"100.NDX"_s}}; }

QStringList namesOf(const QList<ItemShouyili> &items) {
    QStringList names;
    for (const ItemShouyili &item : items)
        names.append(item.name);
    return names;
}

}  // namespace

class TestGlobalShouyili : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { sim_ = std::make_unique<MarketsimFixture>("2024-06-14 15:30"); }

    void init() {
        stores_ = std::make_unique<TestStores>();
        sim_->registerService();
        // drawsTheSimulatorsReturns() leaves a fault injected; without this the simulator tests
        // after it would get failed requests.
        sim_->clearFaults();
        clock_now::setForTesting([] { return wednesday; });
    }

    void cleanup() {
        clock_now::setForTesting({});
        stores_.reset();
    }

    void cleanupTestCase() { sim_.reset(); }

    void requestWindowsPerRange_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QDate>("customBegin");
        QTest::addColumn<QStringList>("firstAsset");
        QTest::addColumn<int>("total");
        const QDate none;
        // The request begins one day before the range the page shows, so that the start value can
        // be the close before it: 13 May to 12 June is asked from 12 May. One request for each of
        // the 22 assets makes 22.
        QTest::newRow("近一月") << 0 << none << QStringList{u"1.000300 20240512-20240612/1000"_s} << 22;
        QTest::newRow("近一周 on a Wednesday, from the Tuesday before")
            << 1 << none << QStringList{u"1.000300 20240604-20240612/1000"_s} << 22;
        QTest::newRow("今年 from the last day of last year")
            << 2 << none << QStringList{u"1.000300 20231231-20240612/1000"_s} << 22;
        // Over a long range only the two ends matter, so two short windows replace one long
        // request: 12 to 18 June 2021 for the start value, 7 to 12 June 2024 for the end value.
        // Two requests for each of 22 assets make 44.
        QTest::newRow("近三年, a window at each end")
            << 3 << none
            << QStringList{u"1.000300 20210612-20210618/100"_s, u"1.000300 20240607-20240612/100"_s} << 44;
        // 13 June 2023 to 12 June 2024 is 365 days and still takes one request; one day more, in
        // the next row, switches to two windows.
        QTest::newRow("自定 of 365 days, one request")
            << 4 << QDate(2023, 6, 13) << QStringList{u"1.000300 20230612-20240612/1000"_s} << 22;
        QTest::newRow("自定 of 366 days, two windows")
            << 4 << QDate(2023, 6, 12)
            << QStringList{u"1.000300 20230611-20230617/100"_s, u"1.000300 20240607-20240612/100"_s} << 44;
    }

    // Each asset is asked in the table's order for the days its range needs.
    void requestWindowsPerRange() {
        QFETCH(int, button);
        QFETCH(QDate, customBegin);
        QFETCH(QStringList, firstAsset);
        QFETCH(int, total);
        TestResponder responder;
        pointAt(responder);
        responder.reply(200, klineReply({u"4000"_s, u"4500"_s}));
        GlobalIndexShouyiliState state;
        if (button == GlobalIndexShouyiliState::customRange)
            waitForResult(state.selectCustomRange(customBegin, wednesday.date()));
        else
            waitForResult(state.selectRange(button));

        const QStringList windows = windowsOf(responder);
        QCOMPARE(windows.size(), total);
        // The requests of the first asset must come first and together; with the check on the last
        // one this pins both ends of the table's order.
        QCOMPARE(windows.mid(0, firstAsset.size()), firstAsset);
        QVERIFY(windows.last().startsWith(u"103.TY00Y "_s));
        QCOMPARE(state.selected(), button);
        QCOMPARE(state.items().size(), 22);
    }

    void returnFromCloses_data() {
        QTest::addColumn<QStringList>("closes");
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("requests");
        // 4500 / 4000 − 1 = 0.125; the 4200 in between does not count.
        QTest::newRow("4000 to 4500") << QStringList{u"4000"_s, u"4200"_s, u"4500"_s} << 30 << 0.125 << 1;
        QTest::newRow("a fall") << QStringList{u"4500"_s, u"4000"_s} << 30 << -500.0 / 4500 << 1;
        QTest::newRow("one record") << QStringList{u"4000"_s} << 30 << 0.0 << 1;
        QTest::newRow("no records") << QStringList{} << 30 << 0.0 << 1;
        QTest::newRow("a start value of 0") << QStringList{u"0"_s, u"4500"_s} << 30 << 0.0 << 1;
        // 400 days is past the one-year limit. The responder sends the same closes for both
        // windows: 4000 is taken from the first reply and 4500 from the second.
        QTest::newRow("long: first of the first window, last of the last")
            << QStringList{u"4000"_s, u"4200"_s, u"4500"_s} << 400 << 0.125 << 2;
        QTest::newRow("long: one record is enough at each end") << QStringList{u"4000"_s} << 400 << 0.0 << 2;
        // Without a start value there is no return to compute, so the second window is not asked
        // for.
        QTest::newRow("long: nothing at the start, no second request") << QStringList{} << 400 << 0.0 << 1;
    }

    void returnFromCloses() {
        QFETCH(QStringList, closes);
        QFETCH(int, days);
        QFETCH(double, rate);
        QFETCH(int, requests);
        TestResponder responder;
        pointAt(responder);
        responder.reply(200, klineReply(closes));
        const ItemShouyili item = waitForResult(
            GlobalIndexShouyiliState::getItemShouyili(nasdaq(), wednesday.addDays(-days), wednesday));
        QCOMPARE(item.name, u"纳斯达克"_s);
        QCOMPARE(item.secid, u"100.NDX"_s);
        QCOMPARE(item.rate, rate);
        QCOMPARE(responder.requests.size(), requests);
    }

    void labelTexts() {
        QCOMPARE(GlobalIndexShouyiliChart::tooltipText({u"纳斯达克"_s, u"100.NDX"_s, 0.125}), u"纳斯达克 12.5%"_s);
        // -0.0349 is -3.49%: the tooltip keeps one decimal and shows -3.5%, while the axis keeps
        // none and shows -3%.
        QCOMPARE(GlobalIndexShouyiliChart::tooltipText({u"黄金"_s, u"101.GC00Y"_s, -0.0349}), u"黄金 -3.5%"_s);
        QCOMPARE(GlobalIndexShouyiliChart::axisLabel(0.25), u"25%"_s);
        QCOMPARE(GlobalIndexShouyiliChart::axisLabel(-0.0349), u"-3%"_s);
    }

    // Touching a bar shows its name and return above it.
    void touchingABarShowsItsReturn() {
        TestResponder responder;
        pointAt(responder);
        responder.reply(200, klineReply({u"4000"_s, u"4500"_s}));
        QWidget window;
        window.resize(1200, 700);
        auto *page = new GlobalIndexShouyiliBarChartView(&window);
        page->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(page->state().items().size(), 22);

        auto *chart = page->findChild<GlobalIndexShouyiliChart *>(u"shouyiChart"_s);
        auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().first());
        // Each asset gets the same closes and so a bar of 0.125. The point at category 0 and
        // height 0.06 lies about halfway up the first bar, well inside it.
        const QPointF middle = chart->chart()->mapToPosition(QPointF(0, 0.06), series);
        // A chart view is a QGraphicsView: its viewport takes the mouse events, so the scene point
        // is turned into view coordinates first.
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->mapFromScene(middle));
        auto *tooltip = chart->findChild<QLabel *>(u"barTooltip"_s);
        QTRY_VERIFY(tooltip->isVisible());
        QCOMPARE(tooltip->text(), u"沪深300 12.5%"_s);
        settle();
        saveScreenshot(&window, u"global-shouyi-tooltip"_s);
    }

    void cancelledPickerChangesNothing() {
        TestResponder responder;
        pointAt(responder);
        responder.reply(200, klineReply({u"4000"_s, u"4500"_s}));
        QWidget window;
        window.resize(700, 700);
        auto *page = new GlobalIndexShouyiliBarChartView(&window);
        page->resize(window.size());
        window.show();
        QTRY_COMPARE(page->state().items().size(), 22);
        auto *range = page->findChild<QLabel *>(u"shouyiRange"_s);
        const QString before = range->text();
        QCOMPARE(before, u"主要资产区间收益: 2024-05-13至2024-06-12"_s);
        // Counted before the dialog opens: cancelling must leave the number as it is, and the
        // first request of the next pass sits at this index.
        const qsizetype sent = responder.requests.size();

        QTest::mouseClick(page->findChild<QToolButton *>(u"toggle4"_s), Qt::LeftButton);
        DateRangeDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<DateRangeDialog *>()) != nullptr);
        QCOMPARE(dialog->range().begin, QDate(2024, 5, 13));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"rangeCancel"_s), Qt::LeftButton);
        QTRY_COMPARE(page->findChild<JoinedToggleButtons *>()->selected(), 0);
        QCOMPARE(range->text(), before);
        QCOMPARE(page->state().selected(), 0);
        QCOMPARE(responder.requests.size(), sent);

        // Picking a range computes it.
        QTest::mouseClick(page->findChild<QToolButton *>(u"toggle4"_s), Qt::LeftButton);
        // The cancelled dialog may still be a child of the page for a moment, so the new one is
        // recognised by being visible as well.
        QTRY_VERIFY((dialog = page->findChild<DateRangeDialog *>()) != nullptr && dialog->isVisible());
        dialog->findChild<QCalendarWidget *>(u"rangeBegin"_s)->setSelectedDate(QDate(2024, 1, 2));
        dialog->findChild<QCalendarWidget *>(u"rangeEnd"_s)->setSelectedDate(QDate(2024, 3, 1));
        saveScreenshot(dialog, u"global-shouyi-picker"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"rangeOk"_s), Qt::LeftButton);
        QTRY_COMPARE(range->text(), u"主要资产区间收益: 2024-01-02至2024-03-01"_s);
        QTRY_COMPARE(responder.requests.size(), sent + 22);
        // The picked 2 January is asked from 1 January, one day earlier, and the range is short
        // enough for one request an asset, hence the 22 more above.
        QCOMPARE(windowOf(responder.requests[sent]), u"1.000300 20240101-20240301/1000"_s);
        QCOMPARE(page->state().selected(), 4);
        QCOMPARE(page->findChild<JoinedToggleButtons *>()->selected(), 4);
    }

    // Real closes from the simulator: all 22 assets, best first, drawn in that order; the chart
    // scrolls sideways when the window is too narrow for it.
    void drawsTheSimulatorsReturns() {
        // The same time the simulator was started with; init() pins the Wednesday again for the
        // next test.
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 6, 14), QTime(15, 30)); });
        QWidget window;
        window.resize(420, 760);
        auto *page = new GlobalIndexShouyiliBarChartView(&window);
        page->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(page->state().items().size(), 22, 20000);

        const QList<ItemShouyili> items = page->state().items();
        QVERIFY(std::is_sorted(items.begin(), items.end(),
                               [](const ItemShouyili &a, const ItemShouyili &b) { return a.rate > b.rate; }));
        const QStringList names = namesOf(items);
        QCOMPARE(std::set<QString>(names.begin(), names.end()).size(), size_t(22));
        // With nothing but zeros the order check above would hold for a page that computed no
        // returns, so at least one has to differ from 0.
        QVERIFY(std::any_of(items.begin(), items.end(), [](const ItemShouyili &i) { return i.rate != 0.0; }));

        auto *chart = page->findChild<GlobalIndexShouyiliChart *>(u"shouyiChart"_s);
        auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().first());
        QBarSet *bars = series->barSets().first();
        QCOMPARE(bars->count(), 22);
        for (int i = 0; i < 22; ++i)
            QCOMPARE(bars->at(i), items[i].rate);
        auto *nameAxis = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).first());
        QCOMPARE(nameAxis->categories(), names);
        auto *rateAxis = qobject_cast<QCategoryAxis *>(chart->chart()->axes(Qt::Vertical).first());
        // The axis reaches from the worst to the best return but includes 0. With returns from 3%
        // to 10%, low is 0 and the labels are 0% and 10%; a separate 0% is added only when returns
        // lie on both sides of it.
        const double low = std::min(0.0, items.last().rate);
        const double high = std::max(0.0, items.first().rate);
        QStringList labels{GlobalIndexShouyiliChart::axisLabel(low)};
        if (low < 0 && high > 0)
            labels.append(u"0%"_s);
        labels.append(GlobalIndexShouyiliChart::axisLabel(high));
        QCOMPARE(rateAxis->categoriesLabels(), labels);

        // 22 bars need 22 × 40 + 100 across.
        auto *scroll = page->findChild<QScrollArea *>(u"shouyiChartScroll"_s);
        QCOMPARE(chart->width(), 980);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        settle();
        saveScreenshot(&window, u"global-shouyi-narrow"_s);
        window.resize(1200, 760);
        page->resize(window.size());
        // 1200 across leaves more room than the 980 the bars need, so the chart grows to fill it
        // and nothing is left to scroll.
        QTRY_COMPARE(chart->width(), 1150);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        settle();
        saveScreenshot(&window, u"global-shouyi-wide"_s);

        // A failed request ends the pass: the dates move, the bars stay.
        sim_->inject("/api/qt/stock/kline/get", "http500");
        // waitForResult() lets an exception from the pass through, as closingMidPass() relies on;
        // this pass is expected to fail, so it is only waited out.
        waitForSettled(page->state().selectRange(1));
        QCOMPARE(page->state().items(), items);
        QCOMPARE(bars->count(), 22);
    }

    // A newer pass makes an older one drop its results, though the older one ends last.
    void aNewerPassSupersedesAnOlderOne() {
        // Separate states give the two reference results. They have to differ, or the final
        // comparison could not tell which pass had won.
        GlobalIndexShouyiliState fresh;
        waitForResult(fresh.selectRange(1));
        const QList<ItemShouyili> lastWeek = fresh.items();
        GlobalIndexShouyiliState other;
        waitForResult(other.selectRange(3));
        QVERIFY(other.items() != lastWeek);

        GlobalIndexShouyiliState state;
        // A QCoro task starts running when it is called, so both passes are under way before
        // either is awaited. The three-year pass needs two windows an asset, the weekly pass one.
        QCoro::Task<> older = state.selectRange(3);
        QCoro::Task<> newer = state.selectRange(1);
        waitForResult(std::move(newer));
        waitForResult(std::move(older));
        QCOMPARE(state.items(), lastWeek);
        QCOMPARE(state.selected(), 1);
    }

    // Closing the screen mid-pass drops the replies still on their way.
    void closingMidPass() {
        // On the heap so that it can be deleted while getData() is still waiting. The task
        // outlives the state and must end with ContextGone instead of going on with it.
        auto *state = new GlobalIndexShouyiliState;
        QCoro::Task<> pass = state->getData();
        delete state;
        QVERIFY_THROWS_EXCEPTION(ContextGone, waitForResult(std::move(pass)));
    }

private:
    std::unique_ptr<MarketsimFixture> sim_;
    std::unique_ptr<TestStores> stores_;
};

QTEST_MAIN(TestGlobalShouyili)
#include "test_global_shouyili.moc"

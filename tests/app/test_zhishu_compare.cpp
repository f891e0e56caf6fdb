/*
 * Tests the page that compares several indices in one chart, from ticking check boxes to the
 * request sent and the lines drawn. A local responder plays the backend with canned replies and
 * records what it was asked, so tests can count requests and read their bodies. The clock is
 * fixed, which makes the expected date ranges constant. One test uses a demo server instead.
 */
#include <QCheckBox>
#include <QPointer>
#include <QtTest>

#include "components/shouyi_chart.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zhishu_compare.h"
#include "pages/zhishu_compare_state.h"
#include "test_zhishu_support.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

// Both paths serve as keys for the canned replies as well as expected request targets.
const QByteArray listPath = "/api/touzi/zhishu/simple_list";
const QByteArray comparePath = "/api/touzi/zhishu/get_shouyili_list";

// Reads the ids from the body of the latest request, so at least one request must have arrived.
QJsonArray sentIds(const TestResponder &responder) { return bodyOf(responder.requests.last())[u"bdids"_s].toArray(); }

}  // namespace

class TestZhishuCompare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The replies have to be set before a page opens, because opening it asks for the list. The
    // comparison's reply names the same two columns whichever ids are sent, so the chart's columns
    // tell that a reply arrived, and the request body tells what was asked.
    void init() {
        responder_ = std::make_unique<TestResponder>();
        responder_->replyEnvelopeFor(listPath, envelope(indexSummaries({u"沪深300"_s, u"中证500"_s, u"创业板指"_s})));
        responder_->replyEnvelopeFor(comparePath, envelope(shouyiData({u"沪深300"_s, u"创业板指"_s})));
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    }
    void cleanup() {
        // The bench, with the pages on it, goes before the responder they talk to. services_ is
        // empty except after the server test, and resetting it is then a no-op.
        bench_.reset();
        responder_.reset();
        services_.reset();
    }

    // One tick sends nothing; the second sends the ids in list order over the last year.
    void theChartNeedsTwoTicks() {
        ZhishuComparePage *page = open();
        QCOMPARE(responder_->requests.size(), 1);
        QCOMPARE(responder_->requests.first().method, QByteArray("GET"));
        // The third index is ticked before the first, yet the ids go out as 11, 13: the order
        // comes from the list, not from the ticking.
        tick(page, 2);
        // Gives an unwanted request time to arrive; checking the count at once could pass too
        // early.
        QTest::qWait(100);
        QCOMPARE(responder_->requests.size(), 1);
        QVERIFY(!chartShown(page));
        tick(page, 0);
        QTRY_COMPARE(responder_->requests.size(), 2);
        QCOMPARE(responder_->requests.last().target, comparePath);
        QCOMPARE(sentIds(*responder_), QJsonArray({11, 13}));
        const QJsonObject sent = bodyOf(responder_->requests.last());
        // The year ends on the fixed today, 15 March 2024, and begins one day after the same date
        // a year earlier, so that day is not counted twice.
        QCOMPARE(sent[u"begin_date"_s].toString(), u"2023-03-16"_s);
        QCOMPARE(sent[u"end_date"_s].toString(), u"2024-03-15"_s);
        QVERIFY(chartShown(page));
        QTRY_COMPARE(page->findChild<ShouyiChart *>()->state().colums(), QStringList({u"沪深300"_s, u"创业板指"_s}));

        // Down to one: the chart goes without a request; another tick asks again.
        tick(page, 0);
        QVERIFY(!chartShown(page));
        QTest::qWait(100);
        QCOMPARE(responder_->requests.size(), 2);
        tick(page, 1);
        QTRY_COMPARE(responder_->requests.size(), 3);
        QCOMPARE(sentIds(*responder_), QJsonArray({12, 13}));
        QVERIFY(chartShown(page));
    }

    // A range chosen in the chart is the range of the next tick, open ends included.
    void aTickUsesTheChartsLastRange() {
        ZhishuComparePage *page = open();
        tick(page, 0);
        tick(page, 1);
        QTRY_COMPARE(responder_->requests.size(), 2);
        auto *chart = page->findChild<ShouyiChart *>();
        // Emits the buttons' signal directly, with the index looked up by label, so the test does
        // not depend on the order of the buttons.
        Q_EMIT chart->rangeButtons()->pressed(chart->state().labels().indexOf(u"今年"_s));
        QTRY_COMPARE(responder_->requests.size(), 3);
        QCOMPARE(bodyOf(responder_->requests.last())[u"begin_date"_s].toString(), u"2024-01-01"_s);
        // Two empty texts stand for a range open at both ends. The controller is shared through
        // the Registry, and the next tick sends what it holds.
        Registry::find<ShouyiliDateRangeController>().updateDate(QString(), QString());
        tick(page, 2);
        QTRY_COMPARE(responder_->requests.size(), 4);
        QCOMPARE(sentIds(*responder_), QJsonArray({11, 12, 13}));
        QCOMPARE(bodyOf(responder_->requests.last())[u"begin_date"_s].toString(), QString());
        QCOMPARE(bodyOf(responder_->requests.last())[u"end_date"_s].toString(), QString());
    }

    // A failed comparison keeps the chart; a failed list leaves nothing to tick.
    void failures() {
        ZhishuComparePage *page = open();
        tick(page, 0);
        tick(page, 1);
        QTRY_VERIFY(!page->findChild<ShouyiChart *>()->state().colums().isEmpty());
        // Takes the place of the earlier reply for this path, so the third tick fails after the
        // chart has been filled.
        responder_->replyEnvelopeFor(comparePath, R"({"code":400,"message":"指数不存在"})");
        tick(page, 2);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"指数不存在"_s});
        QCOMPARE(page->findChild<ShouyiChart *>()->state().colums(), QStringList({u"沪深300"_s, u"创业板指"_s}));

        responder_->replyEnvelopeFor(listPath, R"({"code":500,"message":"服务繁忙"})");
        // A second page asks for the list afresh and gets the failure: the toasts grow to two and
        // no check box is made.
        auto *second = new ZhishuComparePage;
        bench_->navigator().push(second);
        QTRY_COMPARE(bench_->toasts().size(), 2);
        QVERIFY(second->findChildren<QCheckBox *>().isEmpty());
    }

    void closingWhileLoadingDropsTheReply() {
        ZhishuComparePage *page = open();
        tick(page, 0);
        // Set only after the list has loaded, so just the comparison is slow. Its reply falls due
        // after 300 ms, by which time the page is gone; the 500 ms wait below outlasts it.
        responder_->answerAfter(300);
        tick(page, 1);
        QTRY_COMPARE(responder_->requests.size(), 2);
        QPointer<QWidget> guard = page;
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(guard.isNull());
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "ZhishuCompareState", comparePath), log.constData());
    }

    // The demo indices of the real server, compared without an error.
    void comparisonOnTheServer() {
        services_ = std::make_unique<DemoServices>();
        // Turns the requests from the responder to the demo server, and has to come before the
        // page is pushed and asks for its list.
        Registry::find<HttpService>().init(services_->apiUrl());
        auto *page = new ZhishuComparePage;
        bench_->navigator().push(page);
        QTRY_VERIFY(page->findChildren<QCheckBox *>().size() >= 60);
        const QList<QCheckBox *> boxes = page->findChildren<QCheckBox *>();
        // Finds a box by its text. The name has to be in the list, because the result of the
        // search is dereferenced directly.
        const auto named = [&](const QString &name) {
            return *std::find_if(boxes.begin(), boxes.end(), [&](QCheckBox *box) { return box->text() == name; });
        };
        named(u"沪深300"_s)->click();
        named(u"中证500"_s)->click();
        QVERIFY(chartShown(page));
        auto *chart = page->findChild<ShouyiChart *>();
        QTRY_COMPARE(chart->state().colums(), QStringList({u"沪深300"_s, u"中证500"_s}));
        QVERIFY(chart->state().dates().size() >= 50);  // a year of weeks
        QVERIFY2(bench_->toasts().isEmpty(), qPrintable(bench_->toasts().join(u'|')));
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(bench_->window(), u"zhishu_compare"_s);
    }

private:
    // Opens the page by its route and waits for exactly three boxes, so it fits only the list set
    // in init(). qFatal is used because QVERIFY returns no value and cannot stand in a function
    // that must return one.
    ZhishuComparePage *open() {
        bench_->navigator().toNamed(u"/zhishu/compare"_s);
        auto *page = qobject_cast<ZhishuComparePage *>(bench_->navigator().topPage());
        if (!page || !QTest::qWaitFor([&] { return page->findChildren<QCheckBox *>().size() == 3; }))
            qFatal("the comparison page did not show the index list");
        return page;
    }
    // Boxes are named by their place in the list, from zhishu0. A click toggles, so a second call
    // with the same index unticks it.
    static void tick(ZhishuComparePage *page, int index) { page->findChild<QCheckBox *>(u"zhishu%1"_s.arg(index))->click(); }
    // The chart exists from the start and is only shown or hidden, so the lookup works before any
    // tick.
    static bool chartShown(ZhishuComparePage *page) { return page->findChild<ShouyiChart *>()->isVisible(); }

    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<DemoServices> services_;
    // Declared last, so it is destroyed first, before the server objects its pages use.
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestZhishuCompare)
#include "test_zhishu_compare.moc"

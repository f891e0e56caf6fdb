/*
 * Drives a bar chart of daily amounts end to end: a reply is served over HTTP, the view fetches it
 * without even having to be shown, and the tests read back the chart's bar sets, axis labels,
 * width and tooltip. The service address has to be registered before the view is built, and a test
 * that depends on the date pins the clock first. Replies arrive through the event loop, so results
 * are polled with the QTRY macros before anything is compared.
 */
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QtTest>

#include "app_test_support.h"
#include "marketsim_fixture.h"
#include "pages/north_flow.h"
#include "pages/north_flow_state.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "test_responder.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

// TestResponder::count compares this with the request's path once the query is cut off, so it must
// be the full path from the root.
const QByteArray northPath = "/api/data/v1/get";

// Passing QJsonValue::Undefined gives a record without the NET_DEAL_AMT key at all, which is how
// the "no NET_DEAL_AMT" row is made.
QJsonObject day(const QString &date, const QJsonValue &amount) {
    QJsonObject record{{u"TRADE_DATE"_s, date + u" 00:00:00"_s}, {u"MUTUAL_TYPE"_s, u"005"_s}};
    if (!amount.isUndefined())
        record.insert(u"NET_DEAL_AMT"_s, amount);
    return record;
}

// The data centre's reply, labelled as text like the real one.
QByteArray northReply(const QJsonArray &days) {
    const QJsonObject reply{{u"result"_s, QJsonObject{{u"data"_s, days}}}, {u"success"_s, true}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The cast is unchecked and constFirst needs a non-empty list, so the bar series must be the
// chart's first one and exist even when there is no data.
QStackedBarSeries *barsOf(const NorthMoneyFlowView &view) {
    return static_cast<QStackedBarSeries *>(view.chartView()->chart()->series().constFirst());
}

QList<qreal> valuesOf(const QBarSet *set) {
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

QCategoryAxis *dayAxis(const NorthMoneyFlowView &view) {
    return static_cast<QCategoryAxis *>(view.chartView()->chart()->axes(Qt::Horizontal).constFirst());
}

// The date is captured by value because the stored function is called long after this one has
// returned.
void setToday(QDate date) {
    clock_now::setForTesting([date] { return QDateTime(date, QTime(10, 0)); });
}

}  // namespace

class TestNorthFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { stores_ = std::make_unique<TestStores>(); }

    void cleanup() {
        clock_now::setForTesting({});
        // Destroying the stores here matters: the assignment in init() builds the new object
        // before it deletes the old one, so two would otherwise exist at once.
        stores_.reset();
    }

    // Newest first from the service, drawn oldest first; amounts in 亿 with one decimal, red above
    // zero and green otherwise; tapping a bar tells its date and amount.
    void amountsColoursAndTooltip() {
        // Declared before the view, so it is destroyed after it and the view never outlives its
        // server.
        TestResponder market;
        market.reply(200,
                     northReply({day(u"2024-03-08"_s, 1234.56), day(u"2024-03-07"_s, -30), day(u"2024-03-06"_s, 0)}),
                     "text/plain");
        pointMarketAt(market);
        setToday(QDate(2024, 3, 8));
        NorthMoneyFlowView view;
        view.resize(400, NorthMoneyFlowView::viewHeight);
        view.show();
        QTRY_COMPARE(view.state().records().size(), 3);

        const QList<QBarSet *> sets = barsOf(view)->barSets();
        // Both sets hold a value for each day, with 0 where the day belongs to the other set. The
        // service's 1234.56 becomes 12.3 and its -30 becomes -0.3, a division by 100 rounded to
        // one decimal.
        QCOMPARE(valuesOf(sets[0]), (QList<qreal>{0, 0, 12.3}));
        QCOMPARE(valuesOf(sets[1]), (QList<qreal>{0, -0.3, 0}));
        QCOMPARE(sets[0]->color(), QColor(0xF4, 0x43, 0x36));
        QCOMPARE(sets[1]->color(), QColor(0x4C, 0xAF, 0x50));
        // Each day takes 35 pixels on top of a fixed 100, so three days make 205.
        QCOMPARE(view.chartView()->width(), 3 * 35 + 100);
        QCOMPARE(dayAxis(view)->categoriesLabels(), (QStringList{u"3-6"_s, u"3-7"_s, u"3-8"_s}));

        const struct {
            int bar;
            QString text;
        } taps[] = {{2, u"2024-03-08  12.3亿"_s}, {1, u"2024-03-07  -0.3亿"_s}, {0, u"2024-03-06  0.0亿"_s}};
        for (const auto &tap : taps) {
            tapBar(view, tap.bar);
            auto *tip = view.findChild<QLabel *>(u"tapTooltip"_s);
            QTRY_VERIFY(tip->isVisible());
            QCOMPARE(tip->text(), tap.text);
        }
        saveScreenshot(&view, u"north_flow_tooltip"_s);
    }

    // The real service's 100 days: labels on 0, 5, …, 95, 98 and 99; 3600 wide, opened at the newest.
    void hundredDaysFromTheSimulator() {
        MarketsimFixture sim("2024-06-14 15:30");
        sim.registerService();
        setToday(QDate(2024, 6, 14));
        // Fetched separately from the view's own request, to have the service's untouched order
        // and date format to compare with.
        const QJsonArray received = waitForResult(getNorthMoneyFlow());
        QCOMPARE(received.size(), 100);

        NorthMoneyFlowView view;
        view.resize(400, NorthMoneyFlowView::viewHeight);
        view.show();
        QTRY_COMPARE(view.state().records().size(), 100);
        const QJsonArray &records = view.state().records();
        // The dates are in year-month-day form, so comparing them as text also compares them in
        // time; the strict sign rules out duplicates as well.
        for (qsizetype i = 1; i < records.size(); ++i)
            QVERIFY(records[i - 1][u"TRADE_DATE"_s].toString() < records[i][u"TRADE_DATE"_s].toString());
        QCOMPARE(records.last()[u"TRADE_DATE"_s].toString(), received.first()[u"TRADE_DATE"_s].toString().left(10));

        QList<qreal> labelled;
        // A label's end value on the axis is the index of the bar it stands under, which turns the
        // label texts back into positions.
        for (const QString &label : dayAxis(view)->categoriesLabels())
            labelled.append(dayAxis(view)->endValue(label));
        QList<qreal> expected;
        for (int i = 0; i <= 95; i += 5)
            expected.append(i);
        expected << 98 << 99;
        QCOMPARE(labelled, expected);

        QCOMPARE(view.chartView()->width(), 100 * 35 + 100);
        QScrollBar *bar = view.scrollArea()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Polled because the scroll position can only reach the end once the wide chart has been
        // laid out.
        QTRY_COMPARE(bar->value(), bar->maximum());
        saveScreenshot(&view, u"north_flow_newest"_s);
    }

    // In January, December's days carry their year.
    void januaryLabels() {
        TestResponder market;
        market.reply(200,
                     northReply({day(u"2025-01-03"_s, 10), day(u"2025-01-02"_s, 20), day(u"2024-12-31"_s, 30),
                                 day(u"2024-12-30"_s, 40)}),
                     "text/plain");
        pointMarketAt(market);
        setToday(QDate(2025, 1, 6));
        NorthMoneyFlowView view;
        QTRY_COMPARE(view.state().records().size(), 4);
        // Bars 0, 2 and 3 are labelled: the first, and the last two.
        QCOMPARE(dayAxis(view)->categoriesLabels(), (QStringList{u"2024-12-30"_s, u"1-2"_s, u"1-3"_s}));
    }

    // One bad record empties the whole chart: in the first row the day with amount 12 is readable,
    // yet it is not drawn either. All the replies come with status 200, so only their content can
    // cause the rejection.
    void unreadableRepliesGiveAnEmptyChart_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no NET_DEAL_AMT")
            << northReply({day(u"2024-03-08"_s, 12), day(u"2024-03-07"_s, QJsonValue::Undefined)});
        QTest::newRow("unreadable TRADE_DATE") << northReply({day(u"2024-13-45"_s, 12)});
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    }

    void unreadableRepliesGiveAnEmptyChart() {
        QFETCH(QByteArray, reply);
        TestResponder market;
        market.reply(200, reply, "text/plain");
        pointMarketAt(market);
        NorthMoneyFlowView view;
        QTRY_COMPARE(market.count(northPath), 1);
        // An empty chart is also the starting state, so the checks below would pass before the
        // answer came. The pause gives the view time to receive and handle it.
        QTest::qWait(50);
        QVERIFY(view.state().records().isEmpty());
        QCOMPARE(barsOf(view)->barSets().first()->count(), 0);
        QCOMPARE(view.chartView()->width(), 100);
    }

private:
    // baseUrl() ends in "/api" while the requested path already begins with it, so the path is
    // removed to leave just scheme, host and port. The port differs per responder, hence a call in
    // each test.
    static void pointMarketAt(const TestResponder &market) {
        registerMarketService(QUrl(market.baseUrl()).adjusted(QUrl::RemovePath).toString());
    }

    // Presses and releases on the middle of bar `index`.
    static void tapBar(const NorthMoneyFlowView &view, int index) {
        QChart *chart = view.chartView()->chart();
        // The record's amount serves directly as a y value, so the state must keep amounts in the
        // chart's units and records in bar order. A bar of 12.3 is hit at about 6.
        const double amount = view.state().records()[index][u"NET_DEAL_AMT"_s].toDouble();
        // A zero bar has no height: aim at the axis line itself.
        const QPointF middle = chart->mapToPosition(QPointF(index, amount / 2), chart->series().constFirst());
        // A graphics view receives its mouse events on the viewport, so the click goes there and
        // not to the view itself.
        QTest::mouseClick(view.chartView()->viewport(), Qt::LeftButton, {},
                          view.chartView()->mapFromScene(middle));
    }

    std::unique_ptr<TestStores> stores_;
};

// The Q_OBJECT class lives in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestNorthFlow)
#include "test_north_flow.moc"

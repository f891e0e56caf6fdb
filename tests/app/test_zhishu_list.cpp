/*
 * Drives the index list page through real mouse events and checks its sorting, navigation, pull to
 * refresh, empty reply and closing during a request. Before each test a fresh local responder and
 * a bench window pointing at it are created. Most tests store a canned reply first, then open the
 * page and wait until the table has filled, because loading runs through the event loop. The last
 * test swaps the responder for a demo server started as a separate process.
 */
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include "pages/zhishu_list.h"
#include "pages/zhishu_list_state.h"
#include "test_zhishu_support.h"
#include "widgets/frozen_column_table.h"
#include "widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray queryPath = "/api/touzi/zhishu/query";

// The code is "C" plus the name, so "甲" gets "C甲" and a request for its detail can be recognised
// by its path. Pass a null QJsonValue for a figure that is not published.
QJsonObject row(const char *name, QJsonValue growth, QJsonValue roe) {
    return {{u"name"_s, QString::fromUtf8(name)}, {u"code"_s, u"C"_s + QString::fromUtf8(name)},
            {u"provider"_s, u"zz"_s},            {u"zxbgq"_s, QJsonValue()},
            {u"ljyysrtbzs"_s, growth},           {u"roe"_s, roe}};
}

QByteArray page(const QJsonArray &rows) {
    return QJsonDocument(QJsonObject{{u"code"_s, 200}, {u"data"_s, rows}, {u"has_next"_s, false}})
        .toJson(QJsonDocument::Compact);
}

// Growth and ROE rank these rows alike (30, 12.5, -3, none and 15.25, 8, 3, none), so both columns
// sort to 丙, 甲, 丁, 乙 descending. The order sent differs from both sorted orders, so an unsorted
// table would not match.
QJsonArray fourRows() {
    return {row("甲", 12.5, 8), row("乙", QJsonValue(), QJsonValue()), row("丙", 30, 15.25), row("丁", -3, 3)};
}

// Reads the name column from top to bottom, giving the row order as the table holds it.
QStringList names(const FrozenColumnTable *table) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->text(r, 0);
    return texts;
}

// Presses on the table, drags `distance` down and releases.
void pull(FrozenColumnTable *table, int distance) {
    // Starts in column 1 because a click on a name, in column 0, opens the detail page.
    const auto [widget, start] = table->cellAt(0, 1);
    QTest::mousePress(widget, Qt::LeftButton, {}, start);
    // Moves in steps of 10, so the drag arrives as a series of moves: a distance of 200 makes 20
    // of them.
    for (int dy = 10; dy <= distance; dy += 10)
        QTest::mouseMove(widget, start + QPoint(0, dy));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, start + QPoint(0, distance));
}

}  // namespace

class TestZhishuList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
    }
    // The bench goes first, so its window and pages are gone before the server they talk to. The
    // fields are declared in the reverse of this order, which gives the same sequence on
    // destruction.
    void cleanup() {
        bench_.reset();
        responder_.reset();
        services_.reset();
    }

    // First by 累积营收同比 descending with the row without it last; then the user's sorts.
    void sortsByTheTappedFigure() {
        responder_->replyEnvelopeFor(queryPath, page(fourRows()));
        bench_->navigator().toNamed(u"/zhishu/list"_s);
        auto *list = qobject_cast<ZhishuListPage *>(bench_->navigator().topPage());
        QVERIFY(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"zhishuTable"_s);
        QTRY_COMPARE(table->rowCount(), 4);
        QCOMPARE(responder_->requests.first().method, QByteArray("POST"));
        // The page asks for at most 100 rows, the bound that listFromTheServer checks as well.
        QCOMPARE(bodyOf(responder_->requests.first()), QJsonObject({{u"limit"_s, 100}}));
        QCOMPARE(names(table), QStringList({u"丙"_s, u"甲"_s, u"丁"_s, u"乙"_s}));
        QCOMPARE(table->heading(3), u"累积营收同比 ▼"_s);
        QCOMPARE(table->text(1, 3), u"12.5"_s);
        // A figure not published shows "-", not 0.
        QCOMPARE(table->text(3, 3), u"-"_s);
        QCOMPARE(table->text(3, 9), u"-"_s);
        // The 报告期 column stays blank for a null value, unlike the figure columns with their dash.
        QCOMPARE(table->text(0, 2), QString());

        // Ascending puts the row without a value first: it is lower than every value.
        const struct {
            int tapped;
            QStringList order;
            int arrowColumn;
            QString heading;
        } taps[] = {
            {3, {u"乙"_s, u"丁"_s, u"甲"_s, u"丙"_s}, 3, u"累积营收同比 ▲"_s},
            {9, {u"乙"_s, u"丁"_s, u"甲"_s, u"丙"_s}, 9, u"ROE ▲"_s},
            {9, {u"丙"_s, u"甲"_s, u"丁"_s, u"乙"_s}, 9, u"ROE ▼"_s},
            {0, {u"丙"_s, u"甲"_s, u"丁"_s, u"乙"_s}, 9, u"ROE ▼"_s},  // 名称 does not sort
            {2, {u"丙"_s, u"甲"_s, u"丁"_s, u"乙"_s}, 9, u"ROE ▼"_s},  // nor does 报告期
        };
        // The taps build on each other, so their order matters. Column 3 already sorts descending
        // and flips to ascending; column 9 is new and starts ascending, then flips. The last two
        // taps must leave both the rows and the arrow as they were.
        for (const auto &tap : taps) {
            clickHeading(table, tap.tapped);
            QCOMPARE(names(table), tap.order);
            QCOMPARE(table->heading(tap.arrowColumn), tap.heading);
        }
        QCOMPARE(table->heading(3), u"累积营收同比"_s);
    }

    void aTapOnANameOpensItsDetail() {
        responder_->replyEnvelopeFor(queryPath, page(fourRows()));
        bench_->navigator().toNamed(u"/zhishu/list"_s);
        auto *table = bench_->navigator().topPage()->findChild<FrozenColumnTable *>(u"zhishuTable"_s);
        QTRY_COMPARE(table->rowCount(), 4);
        // Row 1 is 甲 after the initial sort. A click on its code must leave the list open; only
        // the click on its name then navigates.
        const auto [codeCell, codePoint] = table->cellAt(1, 1);
        QTest::mouseClick(codeCell, Qt::LeftButton, {}, codePoint);
        QCOMPARE(bench_->navigator().topRoute(), u"/zhishu/list"_s);
        const auto [nameCell, namePoint] = table->cellAt(1, 0);
        QTest::mouseClick(nameCell, Qt::LeftButton, {}, namePoint);
        QCOMPARE(bench_->navigator().topRoute(), u"/zhishu/detail"_s);
        QTRY_COMPARE(responder_->requests.size(), 2);
        // The request target is percent-encoded, so it is decoded before the comparison with the
        // Chinese name.
        QCOMPARE(QUrl::fromPercentEncoding(responder_->requests.last().target), u"/api/touzi/zhishu/get/C甲/zz"_s);
    }

    // A pull reloads and keeps the user's order; the tick with "刷新完成" follows the reply.
    void pullingDownReloads() {
        responder_->replyEnvelopeFor(queryPath, page(fourRows()));
        auto *list = new ZhishuListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"zhishuTable"_s);
        auto *strip = list->findChild<PullToRefresh *>();
        QTRY_COMPARE(table->rowCount(), 4);
        clickHeading(table, 9);
        responder_->replyEnvelopeFor(queryPath, page(QJsonArray{row("戊", 1, 50), row("己", 2, 1)}));
        // Holds the reply back for 200 ms, so that the refreshing phase can still be seen right
        // after the pull.
        responder_->answerAfter(200);

        pull(table, 60);  // too short: nothing happens
        QCOMPARE(strip->phase(), PullToRefresh::Phase::Idle);
        QCOMPARE(responder_->requests.size(), 1);
        pull(table, 200);
        QCOMPARE(strip->phase(), PullToRefresh::Phase::Refreshing);
        // The completed phase passes to idle by itself, so the tick, its text and the screenshot
        // have to be taken before the wait for idle below.
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Completed);
        QCOMPARE(responder_->requests.size(), 2);
        QVERIFY(list->findChild<QWidget *>(u"refreshCompleted"_s)->isVisible());
        QCOMPARE(list->findChild<QLabel *>(u"refreshCompletedText"_s)->text(), u"刷新完成"_s);
        // The reply lists 戊 first, but ascending ROE puts 己 (1) before 戊 (50). The heading check
        // confirms that the sort column was kept.
        QCOMPARE(names(table), QStringList({u"己"_s, u"戊"_s}));
        QCOMPARE(table->heading(9), u"ROE ▲"_s);
        saveScreenshot(bench_->window(), u"zhishu_list_refreshed"_s);
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Idle);

        // A pull that fails keeps the rows and closes the strip without the tick.
        responder_->replyEnvelopeFor(queryPath, R"({"code":500,"message":"服务繁忙"})");
        pull(table, 200);
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Idle);
        // The toast is the message from the reply. The bench records toasts from its creation, so
        // a single entry also shows that the successful loads raised none.
        QCOMPARE(bench_->toasts(), QStringList{u"服务繁忙"_s});
        QCOMPARE(names(table), QStringList({u"己"_s, u"戊"_s}));
    }

    // A pull starts only from the top of the rows.
    void aPullBelowTheTopScrollsInstead() {
        QJsonArray many;
        // Sixty rows are meant to overflow the window, so that the scroll bar has a range and its
        // maximum lies below the top.
        for (int i = 0; i < 60; ++i)
            many.append(row("行", i, i));
        responder_->replyEnvelopeFor(queryPath, page(many));
        auto *list = new ZhishuListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"zhishuTable"_s);
        QTRY_COMPARE(table->rowCount(), 60);
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        pull(table, 200);
        QCOMPARE(list->findChild<PullToRefresh *>()->phase(), PullToRefresh::Phase::Idle);
        QCOMPARE(responder_->requests.size(), 1);
    }

    void aReplyWithoutDataShowsAnEmptyTable() {
        responder_->replyEnvelopeFor(queryPath, R"({"code":200,"has_next":false})");
        auto *list = new ZhishuListPage;
        bench_->navigator().push(list);
        QTRY_COMPARE(responder_->requests.size(), 1);
        // The table is empty before the reply too, and the wait above ends once the request has
        // arrived. This pause gives the reply time to be handled before the checks.
        QTest::qWait(100);
        QCOMPARE(list->findChild<FrozenColumnTable *>(u"zhishuTable"_s)->rowCount(), 0);
        QVERIFY(bench_->toasts().isEmpty());
    }

    void closingWhileLoadingDropsTheReply() {
        responder_->replyEnvelopeFor(queryPath, page(fourRows()));
        responder_->answerAfter(300);
        // Becomes null when the page is destroyed, which shows that going back deletes it.
        QPointer<QWidget> list = new ZhishuListPage;
        bench_->navigator().push(list);
        // The request must have reached the responder before the page closes, otherwise there
        // would be no reply to drop.
        QTRY_COMPARE(responder_->requests.size(), 1);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(list.isNull());
            // Outlasts the 300 ms delay, so a late reply still falls within the captured output.
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "ZhishuListState", queryPath), log.constData());
    }

    // The demo universe of the real server, largest revenue growth first, figures as sent.
    void listFromTheServer() {
        services_ = std::make_unique<DemoServices>();
        // Points the client that the bench set up at the demo server. This must come before the
        // page is created, as its request would otherwise go to the responder.
        Registry::find<HttpService>().init(services_->apiUrl());
        auto *list = new ZhishuListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"zhishuTable"_s);
        QTRY_VERIFY(table->rowCount() >= 60);
        QVERIFY(table->rowCount() <= 100);
        QVERIFY(names(table).contains(u"沪深300"_s));
        // Largest first, the rows without the figure last.
        const QList<QJsonObject> &rows = list->state().rows();
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QJsonValue before = rows[r - 1][u"ljyysrtbzs"_s];
            const QJsonValue after = rows[r][u"ljyysrtbzs"_s];
            QVERIFY(after.isNull() || (!before.isNull() && before.toDouble() >= after.toDouble()));
        }
        saveScreenshot(bench_->window(), u"zhishu_list"_s);
        // Looks the row up by name, since its position depends on the server's figures.
        const int row = int(names(table).indexOf(u"沪深300"_s));
        const auto [cell, point] = table->cellAt(row, 0);
        QTest::mouseClick(cell, Qt::LeftButton, {}, point);
        QCOMPARE(bench_->navigator().topRoute(), u"/zhishu/detail"_s);
        QTRY_COMPARE(bench_->navigator().topPage()->findChild<QLabel *>(u"infoName"_s)->text(), u"沪深300"_s);
    }

private:
    std::unique_ptr<DemoServices> services_;
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestZhishuList)
#include "test_zhishu_list.moc"

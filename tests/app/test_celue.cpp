/*
 * Drives the strategy list and strategy detail pages through a navigator and compares what their
 * tables, labels, toasts and chart show with the replies they were given. Most tests script a
 * local responder first, then open a page, because opening it sends the request. The JSON builders
 * at the top make those replies, and the readers beside them flatten tables into strings for
 * comparison. The last two tests point the HTTP service at demo services instead, so they check
 * looser facts such as names present and minimum sizes.
 */
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>

#include "components/shouyi_chart.h"
#include "pages/celue_detail.h"
#include "pages/celue_detail_state.h"
#include "pages/celue_list.h"
#include "pages/celue_list_state.h"
#include "test_zhishu_support.h"
#include "widgets/frozen_column_table.h"
#include "widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray queryPath = "/api/touzi/celue/query";

// Serves as a list cell and as the detail page's label text, so an exact match shows that the
// whole text is kept even where the cell draws it cut.
const QString longMark = u"每周收盘后比较沪深300与中证500过去四周的涨幅，持有较强的一个；两者都下跌时转入十年国债，"
                         "以躲开整体下行的市场。调仓只在周末进行，不做日内交易。"_s;

// Builds one holding or change: name and code nest under "bdinfo", while the weight sits beside
// it. An undefined weight leaves the key out altogether, which is how a row without a weight is
// made; a weight of 0 is still sent.
QJsonObject position(const char *name, const char *code, QJsonValue weight) {
    QJsonObject result{{u"bdinfo"_s, QJsonObject{{u"name"_s, QString::fromUtf8(name)}, {u"code"_s, QString::fromUtf8(code)}}}};
    if (!weight.isUndefined())
        result.insert(u"weight"_s, weight);
    return result;
}

// Builds the detail payload that callers wrap with envelope(). Name, description and chart columns
// are fixed so that expectations can repeat them; holdings, changes and day vary. An undefined day
// leaves the key out.
QJsonObject strategyDetail(const QJsonArray &target, const QJsonArray &changes, QJsonValue day) {
    QJsonObject exchange{{u"target"_s, target}, {u"change_sign"_s, changes}};
    if (!day.isUndefined())
        exchange.insert(u"day"_s, day);
    return {{u"info"_s, QJsonObject{{u"name"_s, u"大小盘轮动"_s}, {u"mark"_s, longMark}}},
            {u"exchange_info"_s, exchange},
            {u"yeji_data"_s, shouyiData({u"本策略"_s, u"沪深300"_s})}};
}

QStringList column(const FrozenColumnTable *table, int c) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->text(r, c);
    return texts;
}

// The list reply: a paged envelope.
QByteArray page(const QJsonArray &rows) {
    // "has_next" is false in each reply built here, so a scripted list is complete in one page.
    return QJsonDocument(QJsonObject{{u"code"_s, 200}, {u"data"_s, rows}, {u"has_next"_s, false}})
        .toJson(QJsonDocument::Compact);
}

// Presses near the top of the rows (empty or not), drags down far enough to reload and releases.
void pull(FrozenColumnTable *table) {
    // The mouse events go to the viewport, since that is the widget of an item view that receives
    // them. The drag goes down in 20 moves of 10 pixels, from y 10 to y 210, so the table sees a
    // gradual pull instead of one jump.
    QWidget *widget = table->findChild<QTableWidget *>(u"scrollingPart"_s)->viewport();
    const QPoint start(20, 10);
    QTest::mousePress(widget, Qt::LeftButton, {}, start);
    for (int dy = 10; dy <= 200; dy += 10)
        QTest::mouseMove(widget, start + QPoint(0, dy));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, start + QPoint(0, 200));
}

// The label must exist under the given page, because the pointer found is used without a check.
QString labelText(QWidget *page, const char *name) { return page->findChild<QLabel *>(QString::fromLatin1(name))->text(); }

// Each row's cells joined by "|".
QStringList rowsOf(const FrozenColumnTable *table, int columns) {
    // One string per row makes a mismatch readable as a whole row, for example "沪深300|000300|60"
    // for three columns.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << table->text(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so no rows, toasts or
// recorded requests carry over from one to the next.
class TestCeNue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The responder comes first because the bench needs its address.
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
    }
    void cleanup() {
        // The bench goes before the servers, so its pages are not left talking to one that has
        // gone. services_ is set in the two demo tests; resetting it elsewhere does nothing.
        bench_.reset();
        responder_.reset();
        services_.reset();
    }

    // The catalogue as sent, the fixed author, a long description on one line; a numeric id
    // reaches the detail's path as text; a pull reloads.
    void listShowsTheCatalogueAndOpensADetail() {
        // One id is a number and the other a string, so the list has to accept both forms. Neither
        // row has an author, yet the third column must show one.
        const QJsonArray rows{QJsonObject{{u"id"_s, 12}, {u"name"_s, u"大小盘轮动"_s}, {u"mark"_s, longMark}},
                              QJsonObject{{u"id"_s, u"7"_s}, {u"name"_s, u"股债平衡"_s}, {u"mark"_s, u"半股半债"_s}}};
        responder_->replyEnvelopeFor(queryPath, page(rows));
        bench_->navigator().toNamed(u"/celue/list"_s);
        auto *list = qobject_cast<CeNueListPage *>(bench_->navigator().topPage());
        QVERIFY(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"celueTable"_s);
        // The reply arrives through the event loop, so the row count is polled; once it is 2 the
        // other cells can be compared at once.
        QTRY_COMPARE(table->rowCount(), 2);
        QCOMPARE(responder_->requests.first().method, QByteArray("POST"));
        QCOMPARE(bodyOf(responder_->requests.first()), QJsonObject({{u"limit"_s, 100}}));
        QCOMPARE(column(table, 0), QStringList({u"大小盘轮动"_s, u"股债平衡"_s}));
        QCOMPARE(column(table, 1), QStringList({longMark, u"半股半债"_s}));
        QCOMPARE(column(table, 2), QStringList({u"岚溪"_s, u"岚溪"_s}));
        QCOMPARE(table->heading(2), u"作者"_s);
        // The description keeps to one line, cut with an ellipsis, at any width.
        auto *descriptions = table->findChild<QTableWidget *>(u"scrollingPart"_s);
        QVERIFY(!descriptions->wordWrap());
        QCOMPARE(descriptions->textElideMode(), Qt::ElideRight);

        // The second reply holds one of the two rows, so a table that appended instead of
        // replacing would show three.
        responder_->replyEnvelopeFor(queryPath, page(QJsonArray{rows[1]}));
        // The delay keeps the reload in flight for a while, instead of letting it end right after
        // the release.
        responder_->answerAfter(200);
        auto *strip = list->findChild<PullToRefresh *>();
        pull(table);
        // Completed passes by itself into Idle, so the finished text and the new rows are checked
        // between the two waits.
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Completed);
        QCOMPARE(list->findChild<QLabel *>(u"refreshCompletedText"_s)->text(), u"刷新完成"_s);
        QCOMPARE(column(table, 0), QStringList{u"股债平衡"_s});
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Idle);

        responder_->replyEnvelopeFor(queryPath, page(rows));
        responder_->answerAfter(0);
        pull(table);
        QTRY_COMPARE(table->rowCount(), 2);
        // A click on the description column must leave the list on top; the name column is the one
        // that opens the detail.
        const auto [codeCell, codePoint] = table->cellAt(0, 1);
        QTest::mouseClick(codeCell, Qt::LeftButton, {}, codePoint);
        QCOMPARE(bench_->navigator().topRoute(), u"/celue/list"_s);
        const auto [nameCell, namePoint] = table->cellAt(0, 0);
        QTest::mouseClick(nameCell, Qt::LeftButton, {}, namePoint);
        QCOMPARE(bench_->navigator().topRoute(), u"/celue/detail"_s);
        // The numeric id 12 from the first row must end up as the text "12" in the path.
        QTRY_COMPARE(responder_->requests.last().target, QByteArray("/api/touzi/celue/get/12"));
        QVERIFY(bench_->toasts().isEmpty());
    }

    void aFailedListKeepsItsRows() {
        // A success code without "data" must leave the table empty. It must not raise a toast
        // either: the toast list at the end of this test holds just the later error.
        responder_->replyEnvelopeFor(queryPath, R"({"code":200,"has_next":false})");
        auto *list = new CeNueListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"celueTable"_s);
        QTRY_COMPARE(responder_->requests.size(), 1);
        // An empty table also looks right before the reply is handled, so polling would pass too
        // early; a fixed wait gives the reply time to do harm.
        QTest::qWait(100);
        QCOMPARE(table->rowCount(), 0);
        responder_->replyEnvelopeFor(queryPath, page(QJsonArray{QJsonObject{{u"id"_s, 1}, {u"name"_s, u"甲"_s}}}));
        pull(table);
        QTRY_COMPARE(table->rowCount(), 1);
        QTRY_COMPARE(list->findChild<PullToRefresh *>()->phase(), PullToRefresh::Phase::Idle);

        // After an error reply the strip has to return to Idle, the message becomes a toast and
        // the row loaded before stays.
        responder_->replyEnvelopeFor(queryPath, R"({"code":500,"message":"服务繁忙"})");
        pull(table);
        QTRY_COMPARE(list->findChild<PullToRefresh *>()->phase(), PullToRefresh::Phase::Idle);
        QCOMPARE(bench_->toasts(), QStringList{u"服务繁忙"_s});
        QCOMPARE(column(table, 0), QStringList{u"甲"_s});
    }

    // Each row pairs a raw reply with the full expected page, empty texts and toast included. An
    // empty string in an "Empty" column means that the table has rows and so no placeholder.
    void detailShowsTheReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("holds");  // name|code|weight per row
        QTest::addColumn<QString>("holdsEmpty");
        QTest::addColumn<QString>("changeTitle");
        QTest::addColumn<QStringList>("changes");  // name|code|operation|weight per row
        QTest::addColumn<QString>("changesEmpty");
        QTest::addColumn<QString>("toast");

        const QJsonArray holds{position("沪深300", "000300", 60), position("十年国债", "T10", 40.5)};
        // The sign of the weight picks the operation: 60 reads as 买入, while -100 and 0 read as 卖出.
        // A missing weight counts as 0, so 黄金 is expected as "卖出|0".
        const QJsonArray changes{position("中证500", "000905", -100), position("沪深300", "000300", 60),
                                 position("十年国债", "T10", 0), position("黄金", "AU", QJsonValue::Undefined)};
        QTest::newRow("holdings and changes")
            << envelope(strategyDetail(holds, changes, u"2024-01-05"_s)) << u"大小盘轮动"_s
            << QStringList{u"沪深300|000300|60"_s, u"十年国债|T10|40.5"_s} << QString() << u"最新调仓【2024-01-05】"_s
            << QStringList{u"中证500|000905|卖出|-100"_s, u"沪深300|000300|买入|60"_s, u"十年国债|T10|卖出|0"_s,
                           u"黄金|AU|卖出|0"_s}
            << QString() << QString();
        // The reply carries a day here too, but without changes the title drops it.
        QTest::newRow("holdings without changes")
            << envelope(strategyDetail(holds, {}, u"2024-01-05"_s)) << u"大小盘轮动"_s
            << QStringList{u"沪深300|000300|60"_s, u"十年国债|T10|40.5"_s} << QString() << u"最新调仓"_s << QStringList()
            << u"暂无调仓"_s << QString();
        // With changes but no day, the title keeps its brackets and shows "--" inside them.
        QTest::newRow("changes without a day")
            << envelope(strategyDetail({}, QJsonArray{position("黄金", "AU", 25)}, QJsonValue::Undefined)) << u"大小盘轮动"_s
            << QStringList() << u"当前空仓"_s << u"最新调仓【--】"_s << QStringList{u"黄金|AU|买入|25"_s} << QString()
            << QString();
        // An error reply leaves the name empty and both tables on their placeholders, and adds a
        // toast.
        QTest::newRow("unknown strategy")
            << QByteArray(R"({"code":404,"message":"策略不存在"})") << QString() << QStringList() << u"当前空仓"_s
            << u"最新调仓"_s << QStringList() << u"暂无调仓"_s << u"策略不存在"_s;
    }

    void detailShowsTheReply() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QStringList, holds);
        QFETCH(QString, holdsEmpty);
        QFETCH(QString, changeTitle);
        QFETCH(QStringList, changes);
        QFETCH(QString, changesEmpty);
        QFETCH(QString, toast);
        responder_->replyEnvelopeFor("/api/touzi/celue/get/3", reply);
        // A route argument given as a number reaches the path as its text.
        bench_->navigator().toNamed(u"/celue/detail"_s, {{u"id"_s, 3}});
        auto *page = qobject_cast<CeNueDetailPage *>(bench_->navigator().topPage());
        QVERIFY(page);
        QTRY_COMPARE(responder_->requests.size(), 1);
        QCOMPARE(responder_->requests.first().method, QByteArray("GET"));
        QTRY_COMPARE(labelText(page, "celueName"), name);
        // For the error row the expected name is empty, which matches before the reply is in. The
        // extra wait lets the reply arrive before toasts and tables are compared.
        QTest::qWait(50);
        QCOMPARE(bench_->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(labelText(page, "celueMark"), name.isEmpty() ? QString() : longMark);

        auto *holdTable = page->findChild<FrozenColumnTable *>(u"holdTable"_s);
        auto *changeTable = page->findChild<FrozenColumnTable *>(u"changeSignTable"_s);
        QCOMPARE(rowsOf(holdTable, 3), holds);
        QCOMPARE(holdTable->emptyText(), holdsEmpty);
        // Height is 40 per row plus 65, with room for at least one row so the placeholder fits:
        // two holdings give 145, none gives 105.
        QCOMPARE(holdTable->height(), 40 * std::max<int>(1, int(holds.size())) + 65);
        QCOMPARE(labelText(page, "changeSignTitle"), changeTitle);
        QCOMPARE(rowsOf(changeTable, 4), changes);
        QCOMPARE(changeTable->emptyText(), changesEmpty);
        QCOMPARE(changeTable->height(), 40 * std::max<int>(1, int(changes.size())) + 65);

        auto *chart = page->findChild<ShouyiChart *>();
        // A failed load must leave the chart without columns, not with the names of a default set.
        QCOMPARE(chart->state().colums(), name.isEmpty() ? QStringList() : QStringList({u"本策略"_s, u"沪深300"_s}));
        QVERIFY(!chart->rangeButtons());
    }

    void closingWhileLoadingDropsTheReply() {
        responder_->replyEnvelopeFor("/api/touzi/celue/get/3", envelope(strategyDetail({}, {}, u"2024-01-05"_s)));
        // The reply has to stay outstanding, so that closing the page meets a request in flight.
        responder_->stall();
        QPointer<QWidget> page = new CeNueDetailPage(u"3"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->requests.size(), 1);
        // The polling macro returns from the lambda alone when it fails, so the log check below
        // still runs. The wait after it keeps the capture open for anything that arrives late.
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            QTest::qWait(200);
        });
        QVERIFY2(log.contains("/api/touzi/celue/get/3 aborted: its screen closed"), log.constData());
    }

    // The demo strategies of the real server, computed from the closes it fetched.
    void listFromTheServer() {
        services_ = std::make_unique<DemoServices>();
        // The existing HTTP service is pointed at the demo server before the page is pushed, since
        // the page asks for its rows on opening.
        Registry::find<HttpService>().init(services_->apiUrl());
        auto *list = new CeNueListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"celueTable"_s);
        QTRY_VERIFY(table->rowCount() >= 4);
        for (const QString &name : {u"大小盘轮动"_s, u"行业动量轮动"_s, u"股债平衡"_s, u"全球配置"_s})
            QVERIFY2(column(table, 0).contains(name), qPrintable(name));
        for (int r = 0; r < table->rowCount(); ++r)
            QVERIFY(!table->text(r, 1).isEmpty());
        saveScreenshot(bench_->window(), u"celue_list"_s);
    }

    void detailFromTheServer() {
        services_ = std::make_unique<DemoServices>();
        Registry::find<HttpService>().init(services_->apiUrl());
        auto *list = new CeNueListPage;
        bench_->navigator().push(list);
        auto *table = list->findChild<FrozenColumnTable *>(u"celueTable"_s);
        QTRY_VERIFY(table->rowCount() >= 4);
        // indexOf gives -1 for a missing name, so the row is checked before it is used to find a
        // cell.
        const int row = int(column(table, 0).indexOf(u"股债平衡"_s));
        QVERIFY(row >= 0);
        const auto [cell, point] = table->cellAt(row, 0);
        QTest::mouseClick(cell, Qt::LeftButton, {}, point);
        QWidget *page = bench_->navigator().topPage();
        QVERIFY(qobject_cast<CeNueDetailPage *>(page));
        QTRY_COMPARE(labelText(page, "celueName"), u"股债平衡"_s);
        QVERIFY(bench_->toasts().isEmpty());
        auto *holds = page->findChild<FrozenColumnTable *>(u"holdTable"_s);
        QCOMPARE(column(holds, 0), QStringList({u"沪深300"_s, u"十年国债"_s}));
        QCOMPARE(column(holds, 2), QStringList({u"50"_s, u"50"_s}));
        const QString title = labelText(page, "changeSignTitle");
        // The day depends on the server's data, so the pattern accepts a dated title or the bare
        // one used when there are no changes.
        QVERIFY2(QRegularExpression(u"^最新调仓(【\\d{4}-\\d{2}-\\d{2}】)?$"_s).match(title).hasMatch(), qPrintable(title));
        // The whole history since 2015 in weekly points, the strategy beside its benchmark.
        auto *chart = page->findChild<ShouyiChart *>();
        QCOMPARE(chart->state().colums(), QStringList({u"本策略"_s, u"沪深300"_s}));
        QVERIFY(chart->state().dates().size() >= 200);
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(bench_->window(), u"celue_detail"_s);
    }

private:
    // Members are destroyed in reverse order, so the bench would go before the servers even
    // without cleanup().
    std::unique_ptr<DemoServices> services_;
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// The test class lives in this source file, so its generated moc code has to be included here as
// well.
QTEST_MAIN(TestCeNue)
#include "test_celue.moc"

/*
 * Drives an AccountPerformanceView against a local responder that stands in for the backend, and
 * checks two sides of it: the JSON bodies it sends to the chart path and what its widgets show
 * afterwards. The list of benchmarks is asked for first, its ticked entries go into the first
 * chart request, and later ticks, ranges and rate types send further requests. The helpers at the
 * top read recorded requests or look up child widgets by object name, so the tests depend on those
 * names. The last test swaps the canned replies for a real server and the demo user's account.
 */
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include "components/shouyi_chart.h"
#include "demo_login.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/account_performance.h"
#include "pages/jizhang/account_performance_state.h"
#include "test_zhishu_support.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray baselistPath = "/api/jizhang/performance/get_baselist";
const QByteArray chartPath = "/api/jizhang/performance/chart";

// With the default Undefined the "checked" key is left out altogether, which is a different record
// from one with "checked" false: baseline(2, …) has two keys, baseline(4, …, false) has three.
QJsonObject baseline(qint64 bdid, const QString &name, const QJsonValue &checked = QJsonValue::Undefined) {
    QJsonObject record{{u"bdid"_s, bdid}, {u"name"_s, name}};
    if (!checked.isUndefined())
        record.insert(u"checked"_s, checked);
    return record;
}

// Checked 3 and 1 in this order, 2 without the key, 4 unchecked.
QJsonArray baselist() {
    // The ids run 3, 2, 1, 4 on purpose for the checks below: the ticked ones in list order are 3,
    // 1, so a request that sorted them by id would send 1, 3 and fail.
    return {baseline(3, u"沪深300"_s, true), baseline(2, u"中证500"_s), baseline(1, u"上证50"_s, true),
            baseline(4, u"创业板指"_s, false)};
}

// Bodies in the order the requests were recorded, so index 0 is the view's first chart request and
// index 2 its third. The list is a copy made at the time of the call; call again after a new
// request.
QList<QJsonObject> chartBodies(const TestResponder &backend) {
    QList<QJsonObject> bodies;
    for (const TestResponder::Request &request : backend.requestsTo(chartPath))
        bodies.append(bodyOf(request));
    return bodies;
}

BaselineDropdown *dropdown(QWidget *view) { return view->findChild<BaselineDropdown *>(); }

QList<QWidget *> menuRows(QWidget *view) { return dropdown(view)->menu()->findChildren<QWidget *>(u"baselineRow"_s); }

// Each row of the open menu: its name and whether its box is ticked.
QList<std::pair<QString, bool>> menuState(QWidget *view) {
    QList<std::pair<QString, bool>> rows;
    for (QWidget *row : menuRows(view))
        rows.append({row->findChild<QLabel *>()->text(), row->findChild<QCheckBox *>()->isChecked()});
    return rows;
}

// The click lands on the row widget itself, and the return leaves the loop at the first row with
// that name. QFAIL is reached when no name matches; it ends this helper, while the calling test
// goes on to its next line.
void clickRow(QWidget *view, const QString &name) {
    for (QWidget *row : menuRows(view))
        if (row->findChild<QLabel *>()->text() == name)
            return QTest::mouseClick(row, Qt::LeftButton);
    QFAIL(qPrintable(u"no menu row "_s + name));
}

// The range buttons are found as "toggle0", "toggle1" and so on; the tests here use 0 for 最大 and 1
// for 今年.
void pressRange(ShouyiChart *chart, int index) {
    QTest::mouseClick(chart->rangeButtons()->findChild<QToolButton *>(u"toggle%1"_s.arg(index)), Qt::LeftButton);
}

// Benchmark ids are compared as JSON numbers, unlike the account ids, which are sent as strings.
QJsonArray ids(std::initializer_list<qint64> list) {
    QJsonArray array;
    for (const qint64 id : list)
        array.append(id);
    return array;
}

// Both halves are needed, as this is not the opposite of showsControls: with both widgets visible,
// or neither, both helpers return false. isVisible() also needs the ancestors shown, so the view
// has to be on an open window.
bool showsNotice(QWidget *view) {
    return view->findChild<QLabel *>(u"performanceNotice"_s)->isVisible() &&
           !view->findChild<QWidget *>(u"performanceControls"_s)->isVisible();
}

bool showsControls(QWidget *view) {
    return !view->findChild<QLabel *>(u"performanceNotice"_s)->isVisible() &&
           view->findChild<QWidget *>(u"performanceControls"_s)->isVisible();
}

}  // namespace

// Qt Test runs the private slots that take no arguments and return void. open() stands among them
// but returns a pointer, so it is not run as a test.
class TestJizhangPerformance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row, so request counts start from zero. The responder
    // has to exist before the bench, which is built on its address. No chart reply is set here: a
    // test that wants a series sets its own, and the tests of the empty state use what the
    // responder answers by itself.
    void init() {
        backend_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(backend_->baseUrl());
        TestStores::logIn();
        backend_->replyEnvelopeFor(baselistPath, envelope(baselist()));
    }
    // The reverse of init(): the bench goes while the responder it was pointed at still exists.
    void cleanup() {
        bench_.reset();
        backend_.reset();
    }

    // The navigator takes the view over once it is pushed. After back() the returned pointer must
    // not be used, since the view gets deleted.
    AccountPerformanceView *open(const QString &accountIds = u"12,15"_s) {
        auto *view = new AccountPerformanceView(accountIds);
        bench_->navigator().push(view);
        return view;
    }

    // The first request carries the default benchmarks in list order and no range; each later
    // choice sends at once with every current choice: a benchmark ticked again goes last, "最大"
    // sends "" for both ends, and the rate type keeps the range and the benchmarks.
    void requestFollowsEveryChoice() {
        // The fixed day makes the 今年 range predictable: it must come out as 2024-01-01 to
        // 2024-05-10.
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 30)); });
        AccountPerformanceView *view = open();
        QTRY_COMPARE(backend_->count(chartPath), 1);
        const QJsonObject first = chartBodies(*backend_).first();
        // isNull() is true for a JSON null but false for a missing key, so both dates must be
        // present and null. That also sets the untouched range apart from 最大, which sends empty
        // strings.
        QVERIFY(first.value(u"begin_date"_s).isNull());
        QVERIFY(first.value(u"end_date"_s).isNull());
        QCOMPARE(first.value(u"base_bdids"_s), ids({3, 1}));
        QCOMPARE(first.value(u"account_ids"_s), QJsonArray({u"12"_s, u"15"_s}));
        QCOMPARE(first.value(u"rate_type"_s), u"twr"_s);
        QCOMPARE(dropdown(view)->shownText(), u"沪深300, 上证50"_s);
        QCOMPARE(view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->currentText(), u"时间加权"_s);

        QTest::mouseClick(dropdown(view), Qt::LeftButton);
        QFrame *menu = dropdown(view)->menu();
        QVERIFY(menu->isVisible());
        using Rows = QList<std::pair<QString, bool>>;
        QCOMPARE(menuState(view), Rows({{u"沪深300"_s, true}, {u"中证500"_s, false}, {u"上证50"_s, true},
                                        {u"创业板指"_s, false}}));
        QCOMPARE(menuRows(view).first()->height(), BaselineDropdown::rowHeight);
        // The chosen ids go from 3, 1 to 1 when 沪深300 is unticked, then to 1, 3 when it is ticked
        // again. The menu rows keep their places meanwhile, so index 0 is still 沪深300.
        clickRow(view, u"沪深300"_s);
        QVERIFY(menu->isVisible());
        QCOMPARE(menuState(view)[0].second, false);
        QCOMPARE(dropdown(view)->shownText(), u"上证50"_s);
        clickRow(view, u"沪深300"_s);
        QVERIFY(menu->isVisible());
        QCOMPARE(menuState(view)[0].second, true);
        QCOMPARE(dropdown(view)->shownText(), u"上证50, 沪深300"_s);
        // One request from opening and one for each of the two clicks; bodies 1 and 2 are those of
        // the clicks.
        QTRY_COMPARE(backend_->count(chartPath), 3);
        QCOMPARE(chartBodies(*backend_)[1].value(u"base_bdids"_s), ids({1}));
        QCOMPARE(chartBodies(*backend_)[2].value(u"base_bdids"_s), ids({1, 3}));
        menu->close();

        pressRange(view->chart(), 0);  // 最大
        QTRY_COMPARE(backend_->count(chartPath), 4);
        QCOMPARE(chartBodies(*backend_)[3].value(u"begin_date"_s), u""_s);
        QCOMPARE(chartBodies(*backend_)[3].value(u"end_date"_s), u""_s);
        pressRange(view->chart(), 1);  // 今年
        QTRY_COMPARE(backend_->count(chartPath), 5);
        // Emitting activated() stands for a choice by the user but does not move the combo box by
        // itself, so the currentText check further down shows that the view has updated it.
        Q_EMIT view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->activated(1);
        QTRY_COMPARE(backend_->count(chartPath), 6);
        const QJsonObject last = chartBodies(*backend_).last();
        QCOMPARE(last.value(u"rate_type"_s), u"mwr"_s);
        QCOMPARE(last.value(u"begin_date"_s), u"2024-01-01"_s);
        QCOMPARE(last.value(u"end_date"_s), u"2024-05-10"_s);
        QCOMPARE(last.value(u"base_bdids"_s), ids({1, 3}));
        QCOMPARE(view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->currentText(), u"资金加权"_s);
        for (const QJsonObject &body : chartBodies(*backend_))
            QCOMPARE(body.value(u"account_ids"_s), QJsonArray({u"12"_s, u"15"_s}));
        QCOMPARE(backend_->count(baselistPath), 1);
    }

    // The rate type chosen is the account's from then on; another account starts time-weighted.
    void theRateTypeIsRememberedPerAccount() {
        AccountPerformanceView *view = open();
        QTRY_COMPARE(backend_->count(chartPath), 1);
        Q_EMIT view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->activated(1);
        QTRY_COMPARE(backend_->count(chartPath), 2);
        bench_->navigator().back();

        const QList<QStringList> cases{{u"12,15"_s, u"mwr"_s, u"资金加权"_s}, {u"20"_s, u"twr"_s, u"时间加权"_s}};
        for (const QStringList &c : cases) {
            // The responder keeps counting across the views opened in this test, so the wait is
            // for one more than before. The remembered type must already be in that first request,
            // not in a second one that corrects it.
            const qsizetype before = backend_->count(chartPath);
            AccountPerformanceView *opened = open(c[0]);
            QTRY_COMPARE(backend_->count(chartPath), before + 1);
            QCOMPARE(chartBodies(*backend_).last().value(u"rate_type"_s).toString(), c[1]);
            QCOMPARE(opened->findChild<QComboBox *>(u"rateTypeDropdown"_s)->currentText(), c[2]);
            bench_->navigator().back();
        }
    }

    void accountIdsSplit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonArray>("sent");
        QTest::newRow("merged") << u"12,15"_s << QJsonArray({u"12"_s, u"15"_s});
        QTest::newRow("single") << u"12"_s << QJsonArray({u"12"_s});
    }

    void accountIdsSplit() {
        QFETCH(QString, text);
        QFETCH(QJsonArray, sent);
        open(text);
        QTRY_COMPARE(backend_->count(chartPath), 1);
        QCOMPARE(chartBodies(*backend_).first().value(u"account_ids"_s), sent);
    }

    // While the first chart is on its way the controls show; a first reply without data puts the
    // notice in their place.
    void noticeWhenTheFirstChartIsEmpty() {
        // The delay leaves a gap between the chart request's arrival and its reply, in which the
        // controls can be seen before the notice replaces them.
        backend_->answerAfter(400);
        AccountPerformanceView *view = open();
        QTRY_COMPARE(backend_->count(chartPath), 1);
        QVERIFY(showsControls(view));
        QTRY_VERIFY(showsNotice(view));
        auto *notice = view->findChild<QLabel *>(u"performanceNotice"_s);
        QCOMPARE(notice->text(), u"暂无业绩数据,录入资产一周后展示收益数据"_s);
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(0xFF, 0x98, 0x00));
        QCOMPARE(notice->font().pixelSize(), 15);
        QVERIFY(notice->font().bold());
        QCOMPARE(notice->alignment(), Qt::AlignCenter);
    }

    // A range picked while the first chart is awaited, and empty like it: the account may have
    // weeks outside that range, so the controls stay to pick another.
    void aPickedRangeWithoutDataKeepsTheControls() {
        // The delay keeps the first chart unanswered while the range is pressed, so two requests
        // are out together. The 700 ms wait further down outlasts the 300 ms delay of both.
        backend_->answerAfter(300);
        AccountPerformanceView *view = open();
        QTRY_COMPARE(backend_->count(chartPath), 1);
        pressRange(view->chart(), 1);
        QTRY_COMPARE(backend_->count(chartPath), 2);
        QTest::qWait(700);  // both replies have come
        QVERIFY(showsControls(view));
    }

    // Once a series has been shown, a failed request keeps it and a range without data empties
    // the plot but keeps the controls and the range buttons.
    void controlsStayOnceASeriesWasShown() {
        backend_->replyEnvelopeFor(chartPath, envelope(shouyiData({u"我的"_s, u"沪深300"_s})));
        AccountPerformanceView *view = open();
        QTRY_COMPARE(view->chart()->chart()->series().size(), 2);
        QVERIFY(showsControls(view));

        backend_->replyEnvelopeFor(chartPath, R"({"code":400,"message":"计算失败"})");
        Q_EMIT view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->activated(1);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"计算失败"_s});
        // The toast shows that the failed reply has been handled, so the series can be compared at
        // once without another wait.
        QCOMPARE(view->chart()->chart()->series().size(), 2);

        backend_->replyEnvelopeFor(chartPath, envelope(QJsonValue::Null));
        pressRange(view->chart(), 1);
        QTRY_VERIFY(view->chart()->chart()->series().isEmpty());
        QVERIFY(showsControls(view));
        QVERIFY(view->chart()->rangeButtons()->isVisible());
        QCOMPARE(view->chart()->rangeButtons()->selected(), 1);
    }

    // Without benchmarks there is nothing to ask the chart for: the card stays as it opened.
    void baselistFailureSendsNoChartRequest() {
        backend_->replyEnvelopeFor(baselistPath, R"({"code":400,"message":"服务异常"})");
        AccountPerformanceView *view = open();
        QTRY_COMPARE(bench_->toasts(), QStringList{u"服务异常"_s});
        // A retrying compare with 0 would pass immediately; the fixed wait gives an unwanted chart
        // request time to turn up.
        QTest::qWait(200);
        QCOMPARE(backend_->count(chartPath), 0);
        QVERIFY(showsControls(view));
        QCOMPARE(dropdown(view)->shownText(), u"选择比较基准"_s);
    }

    // Replies that come out of order: the first tick's chart, answered after the second tick's,
    // does not replace the chart of what is ticked now.
    void anOvertakenReplyIsDropped() {
        // The three replies have one, four and three names, so the number of columns tells which
        // of them is on display.
        backend_->replyEnvelopeFor(chartPath, envelope(shouyiData({u"我的"_s})));
        AccountPerformanceView *view = open();
        QTRY_COMPARE(view->chart()->state().colums().size(), 1);
        QTest::mouseClick(dropdown(view), Qt::LeftButton);
        backend_->replyEnvelopeFor(chartPath, envelope(shouyiData({u"我的"_s, u"沪深300"_s, u"上证50"_s, u"中证500"_s})));
        backend_->answerAfter(400);
        clickRow(view, u"中证500"_s);
        // The first tick's request must have arrived before the reply and delay are changed, so
        // that it is the one answered late with four names. The second click unticks 中证500 again
        // and is answered without delay.
        QTRY_COMPARE(backend_->count(chartPath), 2);
        backend_->replyEnvelopeFor(chartPath, envelope(shouyiData({u"我的"_s, u"沪深300"_s, u"上证50"_s})));
        backend_->answerAfter(0);
        clickRow(view, u"中证500"_s);
        QTRY_COMPARE(view->chart()->state().colums().size(), 3);
        QTest::qWait(600);  // the overtaken reply has come by now
        QCOMPARE(view->chart()->state().colums(), QStringList({u"我的"_s, u"沪深300"_s, u"上证50"_s}));
    }

    // The wait after closing is longer than the 300 ms delay and lies inside the capture, so
    // whatever is logged when the late reply arrives is in the text checked. The QPointer turns
    // null once the view is really deleted.
    void closingWhileLoadingDropsTheReply() {
        backend_->replyEnvelopeFor(chartPath, envelope(shouyiData({u"我的"_s})));
        backend_->answerAfter(300);
        QPointer<AccountPerformanceView> view = open();
        QTRY_COMPARE(backend_->count(chartPath), 1);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(view.isNull());
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "AccountPerformanceViewState", chartPath), log.constData());
    }

    // The demo user's yuan account on the real server: the card charts 我的 beside 沪深300, and the
    // money-weighted return comes on the same dates.
    void demoAccountPerformance() {
        DemoServices services;  // the server with the indices' closes, for the benchmark's line
        const ApiClient api = logInDemoUser(services);
        const QString id = QString::number(api.get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());

        bench_->navigator().toNamed(u"/jizhang/account/detail"_s, {{u"id"_s, id}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        auto *view = page->findChild<AccountPerformanceView *>();
        // The real server has to deliver the benchmarks and then compute the chart, so the wait is
        // given 20 seconds instead of the default five.
        QTRY_COMPARE_WITH_TIMEOUT(view->chart()->state().colums(), QStringList({u"我的"_s, u"沪深300"_s}), 20000);
        QVERIFY(showsControls(view));
        const qsizetype weeks = view->chart()->state().dates().size();
        QVERIFY2(weeks >= 50, qPrintable(QString::number(weeks)));
        QCOMPARE(view->chart()->state().huiceStatData().size(), 2);
        QCOMPARE(dropdown(view)->shownText(), u"沪深300"_s);

        auto *scroll = page->findChild<QScrollArea *>(u"pageScroll"_s);
        scroll->ensureWidgetVisible(view, 0, 0);
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(bench_->window(), u"jizhang_performance"_s);

        Q_EMIT view->findChild<QComboBox *>(u"rateTypeDropdown"_s)->activated(1);
        QTRY_COMPARE(view->state().rateType(), u"mwr"_s);
        // Both rate types give the same names and the same number of weeks, so neither can show
        // that the new chart has come. Waiting for the data to differ from this copy does.
        const QJsonObject before = view->state().chartData();
        QTRY_VERIFY_WITH_TIMEOUT(view->state().chartData() != before, 20000);
        QCOMPARE(view->chart()->state().colums(), QStringList({u"我的"_s, u"沪深300"_s}));
        QCOMPARE(view->chart()->state().dates().size(), weeks);
    }

private:
    // Members are destroyed in reverse order, so the bench would go before the responder here too.
    std::unique_ptr<TestResponder> backend_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// The .moc include has to follow, because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestJizhangPerformance)
#include "test_jizhang_performance.moc"

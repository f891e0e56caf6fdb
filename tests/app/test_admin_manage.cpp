/*
 * Drives the admin console page with mouse events, against a scripted HTTP responder and, in the
 * last test, against the real server and simulator. A scripted test sets the reply first and then
 * opens the page, which loads its status unasked. Results are read back from child widgets found
 * by object name, from the requests the responder recorded and from the toasts. Many tests compare
 * exact request counts, so those that tap or pull first wait for the opening load; otherwise it
 * could not be told from the loads that follow.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <regex>

#include "demo_login.h"
#include "lanxi_version.h"
#include "pages/uc/admin_manage.h"
#include "pages/uc/admin_manage_state.h"
#include "test_zhishu_support.h"
#include "widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray dashboardPath = "/api/manage/dashbord";

struct Job {
    QString title;
    QByteArray path;
};
// In the order of the page's rows: the tests pair row i with entry i, for its title as well as for
// the path its tap must call.
const QList<Job> jobs{
    {u"更新汇率(每日)"_s, "/api/manage/currency/update"},
    {u"更新中国场内资产价格及账户总价(工作日16:10)"_s, "/api/manage/assets/update_china_price"},
    {u"更新美股及场外资产价格及账户总价(每周二-周六凌晨5:10)"_s, "/api/manage/assets/update_usa_price"},
    {u"单独更新账户总价(每更新资产价格后自动更新)"_s, "/api/manage/account/update_total"},
    {u"增加账户当日收益数据(每周六凌晨)"_s, "/api/manage/account/add_shouyi_data"},
};

// One member of `status` becomes one line of the page; an empty object gives a page without status
// lines.
QByteArray dashboard(const QJsonObject &status) { return envelope(QJsonObject{{u"status"_s, status}}); }

// Looks the labels up afresh on each call, so a test can poll it while reloads replace them.
// Hidden labels would be listed too, since findChildren() does not look at visibility.
QStringList statusTexts(QWidget *page) {
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>(u"statusText"_s))
        texts << label->text();
    return texts;
}

QList<QPushButton *> jobRows(QWidget *page) { return page->findChildren<QPushButton *>(u"jobRow"_s); }

// Presses near the top of the list, drags down far enough to reload and releases.
void pull(QWidget *page) {
    // A scroll area gets its mouse events through its viewport, so the drag is sent there.
    QWidget *list = page->findChild<QScrollArea *>(u"manageList"_s)->viewport();
    const QPoint start(100, 10);
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    // Twenty moves of 10 pixels each, from y = 10 down to y = 210, so the page sees a drag and not
    // one jump.
    for (int dy = 10; dy <= 200; dy += 10)
        QTest::mouseMove(list, start + QPoint(0, dy));
    QTest::mouseRelease(list, Qt::LeftButton, {}, start + QPoint(0, 200));
}

}  // namespace

class TestAdminManage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The bench needs the responder's base URL, so the responder is made first; cleanup() takes
    // them down the other way round, the app's side before the server it calls.
    void init() {
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
    }
    void cleanup() {
        bench_.reset();
        responder_.reset();
    }

    // The build line, one "name : value" text per status member, then the five jobs in order.
    void showsTheBuildTheStatusAndTheJobs() {
        // The last value is a JSON number, the others are strings: the page has to print both
        // kinds. QJsonObject sorts its members by key, and these three are written in that order
        // already; a key added here is sent at its sorted place, not where it is written.
        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"汇率"_s, u"2026-12-16 08:00 · 成功 6 项 · 2 秒"_s},
                                                               {u"用户数"_s, u"3"_s},
                                                               {u"资产数"_s, 12}}));
        TestStores::logIn(1);
        // The only test that opens the page by its route; the others push a page they made.
        bench_->navigator().toNamed(u"/uc/manage_console"_s);
        auto *page = qobject_cast<AdminManageView *>(bench_->navigator().topPage());
        QVERIFY(page);
        QTRY_COMPARE(statusTexts(page).size(), 3);
        QCOMPARE(responder_->count(dashboardPath), 1);
        const TestResponder::Request load = responder_->requests.first();
        QCOMPARE(load.method, QByteArray("POST"));
        QCOMPARE(bodyOf(load), QJsonObject());
#ifdef NDEBUG
        // The expected text follows this file's NDEBUG, so the page and the test have to be built
        // with the same setting.
        const QString debugBuild = u"false"_s;
#else
        const QString debugBuild = u"true"_s;
#endif
        QCOMPARE(page->findChild<QLabel *>(u"buildLine"_s)->text(),
                 u"isMobile:false,平台：Linux，kDebugMode："_s + debugBuild + u"，版本："_s + QStringLiteral(LANXI_VERSION));
        QCOMPARE(statusTexts(page), QStringList({u"汇率 : 2026-12-16 08:00 · 成功 6 项 · 2 秒"_s, u"用户数 : 3"_s,
                                                 u"资产数 : 12"_s}));
        QStringList titles;
        for (const QPushButton *row : jobRows(page))
            titles << row->text();
        QStringList expected;
        for (const Job &job : jobs)
            expected << job.title;
        QCOMPARE(titles, expected);
    }

    void anEmptyStatusPutsTheJobsRightAfterTheBuildLine() {
        responder_->replyEnvelopeFor(dashboardPath, dashboard({}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->count(dashboardPath), 1);
        // With no status line to wait for, the test waits for the request and then gives the reply
        // 50 ms to be handled.
        QTest::qWait(50);
        QVERIFY(statusTexts(page).isEmpty());
        const QLabel *build = page->findChild<QLabel *>(u"buildLine"_s);
        // bottom() is the last row of pixels inside the label, hence the extra 1. A label at y =
        // 10 with height 30 has its bottom at 39, and a row at y = 60 gives 60 - 39 - 1 = 20.
        QCOMPARE(jobRows(page).first()->y() - build->geometry().bottom() - 1, 20);
    }

    // Each row starts its own job with an empty body, and the status is loaded again after it.
    void eachJobRowStartsItsJob() {
        responder_->replyEnvelopeFor(dashboardPath, dashboard({}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->count(dashboardPath), 1);
        // Looked up once and tapped after later reloads, so this relies on the page keeping its
        // row buttons when the status is drawn again.
        const QList<QPushButton *> rows = jobRows(page);
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            QTest::mouseClick(rows[i], Qt::LeftButton);
            QTRY_COMPARE(responder_->count(jobs[i].path), 1);
            const TestResponder::Request call = responder_->requestsTo(jobs[i].path).first();
            QCOMPARE(call.method, QByteArray("POST"));
            QCOMPARE(bodyOf(call), QJsonObject());
        }
        // One load at opening and one after each of the five jobs make 6; with the five starts
        // that is 11 requests, so an extra call to whatever path fails the test.
        QTRY_COMPARE(responder_->count(dashboardPath), 1 + jobs.size());
        QCOMPARE(responder_->requests.size(), 1 + 2 * jobs.size());
    }

    // A start is followed: the status is loaded again while a job runs or waits, until the run
    // has ended; then nothing more is asked.
    void theStatusFollowsAStartedRunToItsEnd() {
        const QString running = u"2026-12-16 08:00 · 运行中"_s;
        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"汇率"_s, u"从未运行"_s}}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(statusTexts(page), QStringList{u"汇率 : 从未运行"_s});

        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"汇率"_s, running + u" · 已排队"_s}}));
        QTest::mouseClick(jobRows(page).first(), Qt::LeftButton);
        QTRY_COMPARE(statusTexts(page), QStringList{u"汇率 : "_s + running + u" · 已排队"_s});
        // From here on nothing is tapped or pulled, so a new text can reach the page only through
        // a load it makes by itself.
        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"汇率"_s, running}}));
        QTRY_COMPARE(statusTexts(page), QStringList{u"汇率 : "_s + running});
        const QString ended = u"2026-12-16 08:01 · 成功 6 项 · 2 秒"_s;
        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"汇率"_s, ended}}));
        QTRY_COMPARE_WITH_TIMEOUT(statusTexts(page), QStringList{u"汇率 : "_s + ended}, 3 * AdminManageState::followMs);
        // Counted once the end is on screen; two more intervals without a load show that the
        // following has stopped.
        const qsizetype loads = responder_->count(dashboardPath);
        passTimeToShowNothingMoreHappens(2 * AdminManageState::followMs);
        QCOMPARE(responder_->count(dashboardPath), loads);
    }

    // No confirmation and no guard against a second start: two taps, two runs, two toasts.
    void aRowTappedTwiceStartsTwoRuns() {
        responder_->replyEnvelopeFor(dashboardPath, dashboard({}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->count(dashboardPath), 1);
        QPushButton *row = jobRows(page).at(3);
        QTest::mouseClick(row, Qt::LeftButton);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(responder_->count(jobs[3].path), 2);
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), QStringList({u"操作成功"_s, u"操作成功"_s}), 8000);
        // One load at opening and one after each of the two starts.
        QTRY_COMPARE(responder_->count(dashboardPath), 3);
    }

    // A pull reloads with "刷新完成"; a refused reload keeps the status shown and its indicator.
    void pullingReloadsAndAFailedReloadKeepsTheStatus() {
        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"用户数"_s, u"3"_s}}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(statusTexts(page), QStringList{u"用户数 : 3"_s});
        auto *strip = page->findChild<PullToRefresh *>();

        responder_->replyEnvelopeFor(dashboardPath, dashboard({{u"用户数"_s, u"4"_s}}));
        responder_->answerAfter(200);
        pull(page);
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Completed);
        QCOMPARE(page->findChild<QLabel *>(u"refreshCompletedText"_s)->text(), u"刷新完成"_s);
        QCOMPARE(statusTexts(page), QStringList{u"用户数 : 4"_s});
        // The next pull has to begin from rest, not while the completed text still shows.
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Idle);

        responder_->replyEnvelopeFor(dashboardPath, R"({"code":500,"message":"统计失败"})");
        pull(page);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"统计失败"_s});
        // The opening load, the good pull and the refused one: the refusal is not retried.
        QCOMPARE(responder_->count(dashboardPath), 3);
        QCOMPARE(statusTexts(page), QStringList{u"用户数 : 4"_s});
        // Waits longer than the completed phase lasts. A reload that had finished would be back at
        // Idle by now, so Refreshing here means the refused one never completed.
        QTest::qWait(PullToRefresh::completedMs + 200);
        QCOMPARE(strip->phase(), PullToRefresh::Phase::Refreshing);
    }

    // Without the right the backend answers 403: the toast says so and nothing is shown.
    void aUserWithoutTheRightIsToldSo() {
        // The expected toast is not in this body: the app has its own words for a 403.
        responder_->reply(403, R"({"detail":"forbidden"})");
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"您无此访问权限"_s});
        QVERIFY(statusTexts(page).isEmpty());
    }

    // Closing the page while a job start is out drops its reply: no "操作成功" afterwards.
    void closingDuringAJobStartDropsItsReply() {
        responder_->replyEnvelopeFor(dashboardPath, dashboard({}));
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->count(dashboardPath), 1);
        // Long enough for the page to close first on a slow machine.
        responder_->answerAfter(1500);
        QTest::mouseClick(jobRows(page).first(), Qt::LeftButton);
        // The start must have reached the responder before the page closes, or there would be no
        // reply to drop.
        QTRY_COMPARE(responder_->count(jobs.first().path), 1);
        bench_->navigator().back();
        // Outlasts the 1500 ms delay by 300 ms, so a toast caused by the reply would have shown.
        QTest::qWait(1800);
        QVERIFY(bench_->toasts().isEmpty());
    }

    // The demo user is the administrator: the server's own status, and a job it starts, with the
    // market data from the simulator.
    void theServersConsole() {
        TestServices services(TestServices::MarketData::simulator);
        logInDemoUser(services);
        auto *page = new AdminManageView;
        bench_->navigator().push(page);
        QTRY_VERIFY_WITH_TIMEOUT(statusTexts(page).contains(u"用户数 : 1"_s), 10000);
        QTest::mouseClick(jobRows(page).first(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), QStringList{u"操作成功"_s}, 10000);
        // The tap started a run; once it has ended, the console shows it succeeded without a pull.
        const auto manualRunEnded = [&] {
            // Takes the number of the first manual run from the log and looks for the success line
            // with that same number, so that another run's success does not count: "run 7 started
            // (manual)" needs "run 7 ok". `log` has to stay a named variable, because `started`
            // points into it.
            const std::string log = services.server().standardError();
            std::smatch started;
            return std::regex_search(log, started, std::regex(R"(job fx-rates: run (\d+) started \(manual\))")) &&
                   log.find("job fx-rates: run " + started[1].str() + " ok") != std::string::npos;
        };
        // Waiting for the log first lets the shorter wait for the page below count from the end of
        // the run, however long the run took.
        QTRY_VERIFY_WITH_TIMEOUT(manualRunEnded(), 20000);
        const auto ratesRan = [&] {
            for (const QString &text : statusTexts(page))
                if (text.startsWith(u"汇率 : "_s) && text.contains(u" · 成功"_s))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ratesRan(), 3 * AdminManageState::followMs);
        QVERIFY(page->findChild<PullToRefresh *>()->phase() == PullToRefresh::Phase::Idle);
        saveScreenshot(bench_->window(), u"uc_console"_s);
    }

private:
    // Declared before the bench, so it is also destroyed after it if cleanup() has not run.
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestAdminManage)
#include "test_admin_manage.moc"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "pages/hangqing_tabs_page.h"
#include "pages/jizhang/account_hold.h"
#include "pages/jizhang/account_hold_state.h"
#include "demo_login.h"
#include "marketsim_fixture.h"
#include "test_zhishu_support.h"
#include "utils/theme.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray holdingsPath = "/api/jizhang/assets/all_fiance_assets";
const QByteArray quotesPath = "/api/qt/ulist.np/get";
constexpr char saturday[] = "2024-06-15 10:30";
constexpr char wednesdayMorning[] = "2024-06-12 10:30";
const QColor red(0xF4, 0x43, 0x36);
const QColor green(0x4C, 0xAF, 0x50);

void setClock(const char *now) {
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(now), u"yyyy-MM-dd HH:mm"_s);
    clock_now::setForTesting([time] { return time; });
}

QJsonObject holding(const QString &name, const QString &code, const QString &secid) {
    return {{u"name"_s, name}, {u"code"_s, code}, {u"secid"_s, secid}};
}

// 平安银行 falls 0.8 %, 贵州茅台 rises 1.5 %, and no quote comes for 未上市.
QJsonArray threeHoldings() {
    return {holding(u"平安银行"_s, u"000001"_s, u"0.000001"_s), holding(u"未上市"_s, u"999999"_s, u"0.999999"_s),
            holding(u"贵州茅台"_s, u"600519"_s, u"1.600519"_s)};
}

QByteArray quotes() {
    const QJsonArray diff{QJsonObject{{u"f12"_s, u"600519"_s}, {u"f3"_s, 1.5}},
                          QJsonObject{{u"f12"_s, u"000001"_s}, {u"f3"_s, -0.8}}};
    return QJsonDocument(QJsonObject{{u"data"_s, QJsonObject{{u"diff"_s, diff}}}}).toJson(QJsonDocument::Compact);
}

// Each entry as shown: name, code, change, and the change's colour and weight.
QList<QStringList> shownHoldings(QWidget *view) {
    QList<QStringList> rows;
    const QList<QLabel *> names = view->findChildren<QLabel *>(u"entryTitle"_s);
    const QList<QLabel *> codes = view->findChildren<QLabel *>(u"entrySubtitle"_s);
    const QList<QLabel *> changes = view->findChildren<QLabel *>(u"holdZdf"_s);
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.append({names[i]->text(), codes[i]->text(), changes[i]->text(),
                     changes[i]->palette().color(QPalette::WindowText).name(),
                     changes[i]->font().bold() ? u"bold"_s : u"plain"_s});
    return rows;
}

QByteArray secidsOf(const TestResponder::Request &request) {
    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)).query());
    return query.queryItemValue(u"secids"_s).toLatin1();
}

}  // namespace

class TestJizhangHold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        backend_ = std::make_unique<TestResponder>();
        market_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(backend_->baseUrl());
        TestStores::logIn();
        registerMarketService(market_->baseUrl().chopped(4));  // without "/api"
        backend_->replyEnvelopeFor(holdingsPath, envelope(threeHoldings()));
        market_->replyEnvelopeFor(quotesPath, quotes());
    }
    void cleanup() {
        bench_.reset();
        market_.reset();
        backend_.reset();
    }

    MyHoldView *open() {
        auto *view = new MyHoldView;
        view->state().setRefreshInterval(50);
        bench_->navigator().push(view);
        return view;
    }

    // One request for all holdings in list order; the largest change first, red above 0, green
    // below and grey at 0, a holding without a quote at the 0 % it shows; the arrow turns the
    // order and points up.
    void orderColoursAndArrow() {
        setClock(saturday);
        MyHoldView *view = open();
        const QList<QStringList> descending{{u"贵州茅台"_s, u"600519"_s, u"1.5%"_s, red.name(), u"bold"_s},
                                            {u"未上市"_s, u"999999"_s, u"0%"_s, theme::flat.name(), u"bold"_s},
                                            {u"平安银行"_s, u"000001"_s, u"-0.8%"_s, green.name(), u"bold"_s}};
        QTRY_COMPARE(shownHoldings(view), descending);
        QCOMPARE(market_->requests.size(), 1);
        QCOMPARE(secidsOf(market_->requests.first()), QByteArray("0.000001,0.999999,1.600519"));
        auto *arrow = view->findChild<QToolButton *>(u"sortArrow"_s);
        QCOMPARE(arrow->arrowType(), Qt::DownArrow);

        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(arrow->arrowType(), Qt::UpArrow);
        QList<QStringList> ascending = descending;
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(shownHoldings(view), ascending);
    }

    void refreshTimer_data() {
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<bool>("trading");
        QTest::newRow("weekend") << QByteArray(saturday) << false;
        QTest::newRow("trading") << QByteArray(wednesdayMorning) << true;
    }

    // Outside trading time the quotes come once and the ticks ask nothing more; in trading time
    // they keep asking. The timer runs either way, for the next session.
    void refreshTimer() {
        QFETCH(QByteArray, now);
        QFETCH(bool, trading);
        setClock(now.constData());
        MyHoldView *view = open();
        QTRY_VERIFY(!market_->requests.isEmpty());
        QTest::qWait(400);  // eight ticks
        QVERIFY(view->state().isRefreshTimerActive());
        if (trading)
            QVERIFY(market_->requests.size() > 2);
        else
            QCOMPARE(market_->requests.size(), 1);
        QCOMPARE(view->findChildren<QLabel *>(u"holdZdf"_s).first()->text(), u"1.5%"_s);
    }

    // A view opened at 08:55 on a weekday starts asking at 09:00; left open across 16:00 it stops
    // asking, and asks again from 21:00.
    void refreshFollowsTheSessions() {
        const auto now = std::make_shared<QDateTime>(QDateTime(QDate(2024, 6, 12), QTime(8, 55)));
        clock_now::setForTesting([now] { return *now; });
        MyHoldView *view = open();
        QTRY_COMPARE(market_->requests.size(), 1);  // the first quotes come at any time
        passTimeToShowNothingMoreHappens(300);      // six ticks before the opening
        QCOMPARE(market_->requests.size(), 1);

        *now = QDateTime(QDate(2024, 6, 12), QTime(9, 0));
        QTRY_VERIFY(market_->requests.size() >= 3);

        *now = QDateTime(QDate(2024, 6, 12), QTime(16, 0));
        passTimeToShowNothingMoreHappens(100);  // a tick's request sent before the close has come by now
        const qsizetype atClose = market_->requests.size();
        passTimeToShowNothingMoreHappens(300);
        QCOMPARE(market_->requests.size(), atClose);

        *now = QDateTime(QDate(2024, 6, 12), QTime(21, 0));
        QTRY_VERIFY(market_->requests.size() >= atClose + 2);
        QVERIFY(view->state().isRefreshTimerActive());
    }

    void noHoldingsAskForNoQuotes() {
        setClock(wednesdayMorning);
        backend_->replyEnvelopeFor(holdingsPath, envelope(QJsonArray()));
        MyHoldView *view = open();
        QTRY_COMPARE(backend_->count(holdingsPath), 1);
        QTest::qWait(300);
        QVERIFY(market_->requests.isEmpty());
        QVERIFY(view->findChildren<QLabel *>(u"holdZdf"_s).isEmpty());
    }

    // The view opened by the tabs' second tab; leaving it while its quotes are out drops them.
    void leavingTheTabDropsTheQuotes() {
        setClock(wednesdayMorning);
        market_->answerAfter(300);
        auto *page = new HangQingTabsPage;
        bench_->navigator().push(page);
        page->tabBar()->setCurrentIndex(1);
        QPointer<MyHoldView> view = qobject_cast<MyHoldView *>(page->currentView());
        QVERIFY(view);
        QTRY_COMPARE(market_->requests.size(), 1);
        const QByteArray log = capturedStdout([&] {
            page->tabBar()->setCurrentIndex(0);
            QVERIFY(view.isNull());
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "MyHoldViewState", quotesPath), log.constData());
    }

    // The demo user's holdings from the real server, priced by the real simulator in one request:
    // the tab shows every one, largest change first, each coloured by its sign.
    void demoHoldingsInTheMarketTabs() {
        TestServices services;
        const ApiClient api = logInDemoUser(services);
        // Quotes from a simulator in mid-session, so that the changes differ; the app's weekend
        // clock makes the view ask once.
        const MarketsimFixture sim(wednesdayMorning);
        sim.registerService();
        setClock(saturday);
        QStringList expected;
        QStringList secids;
        const nlohmann::json reply = api.get("/jizhang/assets/all_fiance_assets");
        for (const nlohmann::json &holding : reply.at("data")) {
            expected << QString::fromStdString(holding.at("name").get<std::string>());
            secids << QString::fromStdString(holding.at("secid").get<std::string>());
        }
        QVERIFY2(expected.size() > 1, reply.dump().c_str());

        auto *page = new HangQingTabsPage;
        bench_->navigator().push(page);
        page->tabBar()->setCurrentIndex(1);
        auto *view = qobject_cast<MyHoldView *>(page->currentView());
        QTRY_VERIFY(!view->state().holdings().isEmpty() &&
                    view->state().holdings().first().contains(u"zdf"_s));
        const QList<QStringList> shown = shownHoldings(view);
        QStringList names;
        double previous = std::numeric_limits<double>::infinity();
        for (const QStringList &row : shown) {
            names << row[0];
            const double change = row[2].chopped(1).toDouble();
            QVERIFY2(change <= previous, qPrintable(row.join(u' ')));
            QCOMPARE(row[3], theme::changeColor(change).name());
            previous = change;
        }
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        // The dashboard asks for its own quotes on the same path; the holdings' request is the one
        // with their ids, all of them at once.
        const HttpResponse log = HttpClient(QUrl(sim.origin()).port()).get("/_sim/requests");
        QStringList holdingRequests;
        for (const QJsonValue &request : QJsonDocument::fromJson(QByteArray::fromStdString(log.body))[u"requests"_s].toArray())
            if (request[u"target"_s].toString().contains(u"secids="_s + secids.first()))
                holdingRequests << request[u"target"_s].toString();
        QCOMPARE(holdingRequests.size(), 1);
        QVERIFY(holdingRequests.first().contains(u"secids="_s + secids.join(u',') + u'&'));
        saveScreenshot(bench_->window(), u"jizhang_hold"_s);
    }

private:
    std::unique_ptr<TestResponder> backend_;
    std::unique_ptr<TestResponder> market_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestJizhangHold)
#include "test_jizhang_hold.moc"

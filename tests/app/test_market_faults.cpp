#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QToolButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtTest>

#include "api_client.h"
#include "repository/token_storage.h"
#include "marketsim_fixture.h"
#include "pages/asset_search.h"
#include "pages/global_index_shouyili_bar_chart_view.h"
#include "pages/global_index_shouyili_state.h"
#include "pages/hangqing.h"
#include "pages/hangqing_state.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/account_hold.h"
#include "pages/jizhang/account_hold_state.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/asset_add_form_state.h"
#include "pages/north_flow.h"
#include "pages/north_flow_state.h"
#include "service/eastmoney_api.h"
#include "service/out_netword_http_service.h"
#include "test_zhishu_support.h"

// Every screen that reads the market-data service, against the real simulator spoiling one reply
// in each of its ways: the screen shows what it should for a failed or emptied reply, and its
// next refresh shows the market again.

using namespace Qt::StringLiterals;

namespace {

constexpr char tradingMorning[] = "2024-06-12 10:30";  // a Wednesday
constexpr char quotesPath[] = "/api/qt/ulist.np/get";
constexpr char flowsPath[] = "/api/qt/stock/fflow/kline/get";
constexpr char pricePath[] = "/api/qt/stock/get";
constexpr char klinesPath[] = "/api/qt/stock/kline/get";
constexpr char northPath[] = "/api/data/v1/get";
constexpr char suggestPath[] = "/api/suggest/get";
// A stalled reply comes well after the client's receive time-out has given up on it.
constexpr int stallMs = OutNetwordHttpService::receiveTimeoutMs + 4000;
constexpr int hourMs = 3600 * 1000;

QString fromJson(const nlohmann::json &value) { return QString::fromStdString(value.get<std::string>()); }

// The columns of a screen's table: the way its reply is spoilt, and what the search page shows
// for it ("" where the list comes as usual).
void faultRows() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("searchShows");
    QTest::newRow("slow") << QByteArray("slow") << u"Error: the market-data service did not answer in time"_s;
    QTest::newRow("cut") << QByteArray("cut") << u"Error: Connection closed"_s;
    QTest::newRow("not JSON") << QByteArray("nonjson") << u"Error: the reply is not valid JSON: illegal value"_s;
    QTest::newRow("status 500") << QByteArray("http500") << u"Error: HTTP 500"_s;
    QTest::newRow("no payload") << QByteArray("nodata") << u"Error: the reply has no QuotationCodeTable"_s;
    QTest::newRow("dashes") << QByteArray("dash") << QString();
}

// Every price and change label of the dashboard, then its turnover line.
QStringList dashboardTexts(HangQingDashbord *dashboard) {
    QStringList texts;
    for (QLabel *label : dashboard->findChildren<QLabel *>())
        if (label->objectName() == u"price"_s || label->objectName() == u"zdf"_s)
            texts << label->text();
    texts << dashboard->findChild<QLabel *>(u"turnover"_s)->text();
    return texts;
}

QList<QList<QPointF>> flowLines(HangQingDashbord *dashboard) {
    QList<QList<QPointF>> lines;
    for (QAbstractSeries *series : dashboard->findChild<QChartView *>(u"zijinChart"_s)->chart()->series())
        lines << static_cast<QLineSeries *>(series)->points();
    return lines;
}

// Each holding as shown: name and change.
QStringList holdingTexts(MyHoldView *view) {
    QStringList texts;
    const QList<QLabel *> names = view->findChildren<QLabel *>(u"entryTitle"_s);
    const QList<QLabel *> changes = view->findChildren<QLabel *>(u"holdZdf"_s);
    for (qsizetype i = 0; i < names.size(); ++i)
        texts << names[i]->text() + u' ' + changes[i]->text();
    return texts;
}

std::optional<double> rateOf(const QList<ItemShouyili> &items, const QString &name) {
    for (const ItemShouyili &item : items)
        if (item.name == name)
            return item.rate;
    return std::nullopt;
}

qsizetype barCount(GlobalIndexShouyiliBarChartView *page) {
    const QList<QAbstractSeries *> series = page->findChild<QChartView *>()->chart()->series();
    if (series.isEmpty())
        return 0;
    const QList<QBarSet *> sets = qobject_cast<QBarSeries *>(series.first())->barSets();
    return sets.isEmpty() ? 0 : sets.first()->count();
}

}  // namespace

class TestMarketFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        services_ = std::make_unique<TestServices>();
        sim_ = std::make_unique<MarketsimFixture>(tradingMorning);
        api_ = std::make_unique<ApiClient>(services_->server().port());
        const nlohmann::json tokens = api_->loginBySms(services_->dataDir(), "13800000001");
        tokens_ = QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object();
    }

    void init() {
        bench_ = std::make_unique<ZhishuTestBench>(QString::fromStdString(services_->server().baseUrl()) + u"/api"_s);
        TestStores::logIn();
        token_storage::setTokenInfo(tokens_);
        sim_->registerService();
        sim_->clearFaults();
        const QDateTime now = QDateTime::fromString(QString::fromLatin1(tradingMorning), u"yyyy-MM-dd HH:mm"_s);
        clock_now::setForTesting([now] { return now; });
    }

    void cleanup() { bench_.reset(); }

    void cleanupTestCase() {
        api_.reset();
        sim_.reset();
        services_.reset();
    }

    void dashboardQuotes_data() { faultRows(); }

    // A spoilt quote refresh leaves every price, change and the turnover as they were; a dash
    // never shows as a price or change of 0. The next refresh draws the market again.
    void dashboardQuotes() {
        QFETCH(QByteArray, kind);
        HangQingDashbord *dashboard = openDashboard();
        QVERIFY(dashboard);
        const QStringList market = dashboardTexts(dashboard);
        const auto *hs300 = dashboard->findChild<QWidget *>(u"item_1.000300"_s)->findChild<QLabel *>(u"price"_s);
        QVERIFY(hs300->text() != u"0.0"_s);

        QSignalSpy redrawn(&dashboard->state(), &HangQingDashbordState::changed);
        runSpoilt(quotesPath, kind, [&] { dashboard->state().refreshAstockHangqingData(); });
        awaitRedrawIfWhole(redrawn, kind);
        QCOMPARE(dashboardTexts(dashboard), market);

        redrawn.clear();
        dashboard->state().refreshAstockHangqingData();
        QTRY_VERIFY(!redrawn.isEmpty());
        QCOMPARE(dashboardTexts(dashboard), market);
    }

    void dashboardFundFlows_data() { faultRows(); }

    // A failed fund-flow refresh keeps the lines drawn. Dashed minutes have no value to plot, so
    // the lines are left out rather than drawn flat at 0. The next refresh draws them again.
    void dashboardFundFlows() {
        QFETCH(QByteArray, kind);
        HangQingDashbord *dashboard = openDashboard();
        QVERIFY(dashboard);
        const QList<QList<QPointF>> lines = flowLines(dashboard);
        QCOMPARE(lines.size(), 3);
        QVERIFY(!lines.first().isEmpty());

        QSignalSpy redrawn(&dashboard->state(), &HangQingDashbordState::changed);
        runSpoilt(flowsPath, kind, [&] { dashboard->state().refreshZijinData(); });
        awaitRedrawIfWhole(redrawn, kind);
        if (kind == "dash")
            QCOMPARE(flowLines(dashboard), QList<QList<QPointF>>(3));
        else
            QCOMPARE(flowLines(dashboard), lines);

        dashboard->state().refreshZijinData();
        QTRY_COMPARE(flowLines(dashboard), lines);
    }

    void holdings_data() { faultRows(); }

    // The demo user's holdings keep the changes shown through a spoilt refresh, never a dash read
    // as 0 %, and the next refresh shows the market's.
    void holdings() {
        QFETCH(QByteArray, kind);
        auto *view = new MyHoldView;
        view->state().setRefreshInterval(hourMs);
        bench_->navigator().push(view);
        QTRY_VERIFY(!view->state().holdings().isEmpty() && view->state().holdings().first().contains(u"zdf"_s));
        const QStringList market = holdingTexts(view);
        QVERIFY(market.size() > 1);

        QSignalSpy redrawn(&view->state(), &MyHoldViewState::changed);
        runSpoilt(quotesPath, kind, [&] { view->state().refreshPrice(false); });
        awaitRedrawIfWhole(redrawn, kind);
        QCOMPARE(holdingTexts(view), market);

        redrawn.clear();
        view->state().refreshPrice(false);
        QTRY_VERIFY(!redrawn.isEmpty());
        QCOMPARE(holdingTexts(view), market);
    }

    void northboundChart_data() { faultRows(); }

    // The chart loads once when it is made: a spoilt reply (dashed amounts included) leaves it
    // empty, and the next one made, as the card opens again, draws the 100 days.
    void northboundChart() {
        QFETCH(QByteArray, kind);
        std::unique_ptr<NorthMoneyFlowView> view;
        runSpoilt(northPath, kind, [&] {
            view = std::make_unique<NorthMoneyFlowView>(bench_->window());
            view->show();
        });
        QVERIFY(view->state().records().isEmpty());

        view = std::make_unique<NorthMoneyFlowView>(bench_->window());
        view->show();
        QTRY_COMPARE(view->state().records().size(), 100);
    }

    void globalReturns_data() { faultRows(); }

    // 沪深300's closes are asked for first. A failed request ends the pass with nothing drawn; a
    // reply without days or with dashed closes makes it flat while the others are computed. A
    // press on the range button computes them all again.
    void globalReturns() {
        QFETCH(QByteArray, kind);
        const bool passEnds = kind != "nodata" && kind != "dash";
        GlobalIndexShouyiliBarChartView *page = nullptr;
        runSpoilt(klinesPath, kind, [&] {
            page = new GlobalIndexShouyiliBarChartView;
            bench_->navigator().push(page);
        });
        if (passEnds) {
            QVERIFY(page->state().items().isEmpty());
            QCOMPARE(barCount(page), 0);
        } else {
            QTRY_COMPARE(page->state().items().size(), 22);
            QCOMPARE(rateOf(page->state().items(), u"沪深300"_s).value(), 0.0);
        }

        QTest::mouseClick(page->findChild<QToolButton *>(u"toggle0"_s), Qt::LeftButton);
        QTRY_VERIFY(rateOf(page->state().items(), u"沪深300"_s).value_or(0.0) != 0.0);
        QCOMPARE(page->state().items().size(), 22);
        QCOMPARE(barCount(page), 22);
    }

    // Over three years the end value comes from a second request; when its closes are dashes the
    // asset is flat, not a fall of 100 %.
    void globalReturnWithADashedEndClose() {
        auto *page = new GlobalIndexShouyiliBarChartView;
        bench_->navigator().push(page);
        QTRY_COMPARE(page->state().items().size(), 22);
        sim_->inject(klinesPath, "slow", 1);  // 沪深300's start window, as it comes
        sim_->inject(klinesPath, "dash");     // and its end window
        QSignalSpy redrawn(&page->state(), &GlobalIndexShouyiliState::changed);
        QTest::mouseClick(page->findChild<QToolButton *>(u"toggle3"_s), Qt::LeftButton);
        QTRY_COMPARE(redrawn.size(), 2);  // the range at once, the bars when the pass is done
        QCOMPARE(rateOf(page->state().items(), u"沪深300"_s).value(), 0.0);
        QVERIFY(rateOf(page->state().items(), u"纳斯达克"_s).value() != 0.0);
    }

    void assetSearch_data() { faultRows(); }

    // A failed search shows "Error: " and what went wrong; a dash touches no text of a
    // suggestion. Editing the query searches again.
    void assetSearch() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, searchShows);
        AssetSearch::open([](const std::optional<QJsonObject> &) {});
        auto *page = qobject_cast<AssetSearch *>(bench_->navigator().topPage());
        QVERIFY(page);
        auto *query = page->findChild<QLineEdit *>(u"assetSearchQuery"_s);
        const auto message = [page] {
            const auto *label = page->findChild<QLabel *>(u"assetSearchMessage"_s);
            return label->isVisible() ? label->text() : QString();
        };
        const auto lines = [page] {
            QStringList texts;
            const auto *list = page->findChild<QListWidget *>(u"assetSearchSuggestions"_s);
            for (int i = 0; list->isVisible() && i < list->count(); ++i)
                texts << list->item(i)->text();
            return texts;
        };
        const QStringList moutai{u"【沪A】贵州茅台"_s};

        spoil(suggestPath, kind);
        query->setText(u"茅台"_s);  // one change, one request
        if (searchShows.isEmpty())
            QTRY_COMPARE(lines(), moutai);
        else
            QTRY_COMPARE_WITH_TIMEOUT(message(), searchShows, OutNetwordHttpService::receiveTimeoutMs + 1500);

        QTest::keyClick(query, Qt::Key_Backspace);
        QTRY_COMPARE(lines(), moutai);
        QCOMPARE(message(), QString());
    }

    void assetFormPick_data() { faultRows(); }

    // A pick whose price cannot be had (a dash included) shows "获取资产价格错误" and fills
    // nothing; the next pick fills name, code and the market's price.
    void assetFormPick() {
        QFETCH(QByteArray, kind);
        auto *form = new AssetAddForm(firstAccountId(), [] {});
        bench_->navigator().push(form);
        const QJsonObject moutai{{u"QuoteID"_s, u"1.600519"_s}, {u"Name"_s, u"贵州茅台"_s}, {u"Code"_s, u"600519"_s}};
        const auto shown = [form] {
            const auto text = [form](const char *name) {
                QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(name));
                if (auto *edit = qobject_cast<QLineEdit *>(widget))
                    return edit->text();
                return qobject_cast<QLabel *>(widget)->text();
            };
            return QStringList{text("financeName"), text("financeCode"), text("financePrice")};
        };
        const QStringList empty = shown();

        spoil(pricePath, kind);
        form->state().takePick(moutai);
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), QStringList{u"获取资产价格错误"_s},
                                  OutNetwordHttpService::receiveTimeoutMs + 1500);
        QCOMPARE(shown(), empty);

        const QString price = waitForResult(query_finance_item_price(u"1.600519"_s));
        QVERIFY(!price.isEmpty());
        form->state().takePick(moutai);
        QTRY_COMPARE(shown(), (QStringList{u"贵州茅台"_s, u"600519"_s, price}));
        QCOMPARE(bench_->toasts().size(), 1);
    }

    void accountPriceUpdate_data() { faultRows(); }

    // The price update asks for one security at a time. A look-up that fails (or gives a dash)
    // sends "" for that security, whose stored price stays, and the update goes on to the end;
    // the next update stores the market's price for it too.
    void accountPriceUpdate() {
        QFETCH(QByteArray, kind);
        const std::string account = firstAccountId().toStdString();
        const nlohmann::json secids = api_->get("/jizhang/assets/all_secids/" + account).at("data");
        QVERIFY2(secids.size() > 1, secids.dump().c_str());
        const QString first = fromJson(secids.at(0).at("secid"));
        const QString second = fromJson(secids.at(1).at("secid"));
        // Stored prices unlike the market's, so that an update shows.
        nlohmann::json stale = nlohmann::json::array();
        for (const QString &secid : {first, second})
            stale.push_back({{"secid", secid.toStdString()}, {"price", "1.5"}});
        api_->post("/jizhang/assets/update_all_price/" + account, stale);
        const double firstPrice = waitForResult(query_finance_item_price(first)).toDouble();
        const double secondPrice = waitForResult(query_finance_item_price(second)).toDouble();
        QVERIFY(firstPrice > 0 && secondPrice > 0);

        bench_->navigator().toNamed(u"/jizhang/account/detail"_s, {{u"id"_s, firstAccountId()}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QVERIFY(page);
        auto *update = page->findChild<QToolButton *>(u"updatePrices"_s);
        QTRY_VERIFY(update->isVisible());
        const QString done = u"更新金融类资产实时价格完成"_s;

        spoil(pricePath, kind);
        QTest::mouseClick(update, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), QStringList{done}, OutNetwordHttpService::receiveTimeoutMs + 10000);
        QCOMPARE(storedPrice(first), 1.5);
        QCOMPARE(storedPrice(second), secondPrice);

        QTRY_VERIFY(update->isVisible());
        QTest::mouseClick(update, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), (QStringList{done, done}), 10000);
        QCOMPARE(storedPrice(first), firstPrice);
    }

private:
    // A dashboard with all its opening loads in, so that no late part of them passes for a later
    // refresh; none when they do not come.
    HangQingDashbord *openDashboard() {
        auto *dashboard = new HangQingDashbord;
        dashboard->state().setTickIntervals(hourMs, hourMs);  // refreshes come from the test alone
        bench_->navigator().push(dashboard);
        const bool loaded = QTest::qWaitFor([dashboard] {
            return !dashboard->state().turnover().isEmpty() && !dashboard->state().zijinRecords().isEmpty();
        });
        QTest::qWait(200);  // the notice, from the backend
        return loaded ? dashboard : nullptr;
    }

    void spoil(const char *path, const QByteArray &kind) const {
        sim_->inject(path, kind.constData(), kind == "slow" ? stallMs : 0);
    }

    qsizetype requestCount(const char *path) const {
        const HttpResponse response = HttpClient(QUrl(sim_->origin()).port()).get("/_sim/requests");
        const QJsonArray requests =
            QJsonDocument::fromJson(QByteArray::fromStdString(response.body))[u"requests"_s].toArray();
        return std::count_if(requests.begin(), requests.end(), [path](const QJsonValue &request) {
            return request[u"target"_s].toString().startsWith(QLatin1String(path));
        });
    }

    // Spoils the next reply of `path`, runs `work`, which sends that request, and returns once the
    // client has had the reply, or has given up waiting for a stalled one.
    template <typename Work>
    void runSpoilt(const char *path, const QByteArray &kind, Work work) {
        spoil(path, kind);
        const qsizetype before = requestCount(path);
        work();
        QTRY_VERIFY(requestCount(path) > before);
        QTest::qWait(kind == "slow" ? OutNetwordHttpService::receiveTimeoutMs + 500 : 300);
    }

    // A dashed reply arrives whole and is applied, which redraws the screen: wait for that before
    // looking.
    static void awaitRedrawIfWhole(QSignalSpy &redrawn, const QByteArray &kind) {
        if (kind == "dash")
            QTRY_VERIFY(!redrawn.isEmpty());
    }

    QString firstAccountId() const {
        return QString::number(api_->get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());
    }

    // The price the server keeps for the security `secid` in the demo user's first account.
    double storedPrice(const QString &secid) const {
        const nlohmann::json assets = api_->get("/jizhang/assets/bytag/" + firstAccountId().toStdString() + "/0");
        for (const nlohmann::json &asset : assets.at("data"))
            if (asset.at("secid").is_string() && fromJson(asset.at("secid")) == secid)
                return fromJson(asset.at("price")).toDouble();
        return -1;
    }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<MarketsimFixture> sim_;
    std::unique_ptr<ApiClient> api_;
    QJsonObject tokens_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestMarketFaults)
#include "test_market_faults.moc"

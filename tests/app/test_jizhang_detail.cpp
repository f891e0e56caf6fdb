/*
 * Drives the account detail page through its widgets and checks what it shows and what it sends
 * over HTTP. Before each test two local responders start, one answering for the app's own server
 * and one for market data, and a bench opens the page in a navigator. A typical test sets a canned
 * reply, opens the page, waits for the figures, acts on a button or the currency dropdown, then
 * compares labels, toasts and recorded requests. Replies arrive through the event loop, so results
 * that depend on one are awaited with the QTRY macros, while immediate effects use plain QCOMPARE.
 * The last test uses demo services instead of canned replies and compares the page with the
 * server's own answers.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleHints>
#include <QToolButton>
#include <QtTest>

#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/account_detail_state.h"
#include "pages/jizhang/account_transfer.h"
#include "pages/jizhang/tag_manage.h"
#include "pages/jizhang/account_transfer_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "demo_login.h"
#include "test_zhishu_support.h"
#include "utils/number_text.h"
#include "utils/theme.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/side_drawer.h"
#include "widgets/tap_tooltip.h"

using namespace Qt::StringLiterals;

namespace {

// The paths carry no query: a request for this path with "?currency=USD" behind it is still
// counted under it. They end in the id text 3,7, so a test that opens the page with another id has
// to build its own path.
const QByteArray summaryPath = "/api/jizhang/accounts/get/3,7";
const QByteArray secidsPath = "/api/jizhang/assets/all_secids/3,7";
const QByteArray storePricesPath = "/api/jizhang/assets/update_all_price/3,7";
// Requested from the market responder, whereas the paths above and the tag tree belong to the
// backend responder.
const QByteArray pricePath = "/api/qt/stock/get";
const QByteArray treePath = "/api/jizhang/tags/tree";
const QString detailRoute = u"/jizhang/account/detail"_s;
const QString assetManageRoute = u"/jizhang/account/asset_manage"_s;
// Red marks a gain and green a loss, the reverse of the Western habit.
const QColor red(0xF4, 0x43, 0x36);
const QColor green(0x4C, 0xAF, 0x50);

// The summary as the server sends it, its figures in `currency`.
QJsonObject summary(const QString &total, const QJsonValue &profit = u"12.5"_s, const QString &currency = u"CNY"_s) {
    // The defaults fit a total of 1200000.00: 880000 + 320000 = 1200000, and 320000 / 1200000 =
    // 26.67%. Other totals leave jzc, zfz and fzl as they are, so a test that needs a different
    // jzc overwrites it in the returned object.
    QJsonObject reply{{u"name"_s, u"招商银行+盈透证券"_s}, {u"init_currency"_s, u"CNY"_s}, {u"currency"_s, currency},
                      {u"total"_s, total},     {u"jzc"_s, u"880000.00"_s},      {u"zfz"_s, u"320000.00"_s},
                      {u"fzl"_s, u"26.67%"_s}};
    // Passing QJsonValue::Undefined leaves the whole shouyi object out, which differs from sending
    // an empty or zero profit.
    if (!profit.isUndefined())
        reply.insert(u"shouyi"_s, QJsonObject{{u"shouyi"_s, profit}});
    return reply;
}

// The name must belong to a label that already exists under the page, because the result of
// findChild is used directly.
QString text(QWidget *page, const char *name) { return page->findChild<QLabel *>(QString::fromLatin1(name))->text(); }

// The five masked figures as shown: 净资产, 总盈亏, 总资产, 总负债, 负债率.
QStringList figures(QWidget *page) {
    return {text(page, "jzc"), text(page, "profit"), text(page, "total"), text(page, "zfz"), text(page, "fzl")};
}

// Tells a bare "?currency", which gives "currency", from "?currency=USD", which gives
// "currency=USD". A target without a question mark gives an empty array.
QByteArray queryOf(const TestResponder::Request &request) {
    const qsizetype mark = request.target.indexOf('?');
    return mark < 0 ? QByteArray() : request.target.mid(mark + 1);
}

// Presses near the top of the page's list, drags down far enough to reload and releases.
void pull(JizhangAccountDetail *page) {
    // A scroll area receives its mouse input on the viewport, so the events go there and not to
    // the page.
    QWidget *viewport = page->findChild<QScrollArea *>(u"pageScroll"_s)->viewport();
    const QPoint start(20, 10);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Twenty moves of 10 pixels each imitate a finger; the pointer goes from y = 10 to y = 210,
    // where the release follows.
    for (int dy = 10; dy <= 200; dy += 10)
        QTest::mouseMove(viewport, start + QPoint(0, dy));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 200));
}

void longPress(QWidget *widget) {
    QTest::mousePress(widget, Qt::LeftButton);
    // qWait keeps the event loop running, so a timer started by the press can fire. The extra 200
    // ms put the release clearly past the platform's hold interval.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

QToolButton *button(QWidget *page, const char *name) {
    return page->findChild<QToolButton *>(QString::fromLatin1(name));
}

// Types `text` as an input method commits it, Chinese included.
void type(QWidget *edit, const QString &text) {
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

QPlainTextEdit *remarkOf(QWidget *panel) { return panel->findChild<QPlainTextEdit *>(QStringLiteral("remark")); }

// Throws if the value is not a JSON string, so a figure the server sent as a number would end the
// test here instead of being converted.
QString fromJson(const nlohmann::json &value) { return QString::fromStdString(value.get<std::string>()); }

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls init and cleanup around
// each test, and around each data row. A slot ending in _data supplies the rows for the slot it is
// named after.
class TestJizhangDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The backend comes first because the bench needs its address. Fresh responders for each
        // test mean that request counts start from zero and no canned reply carries over.
        backend_ = std::make_unique<TestResponder>();
        market_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(backend_->baseUrl());
        TestStores::logIn();
        // The market paths, such as pricePath, begin with /api themselves, so the base address
        // must not end in it as well.
        registerMarketService(market_->baseUrl().chopped(4));  // without "/api"
    }
    void cleanup() {
        // The bench goes before the responders, so the pages it holds are gone before the servers
        // they talk to. Leaving this to the next init would replace the backend while the old
        // bench still used it.
        bench_.reset();
        market_.reset();
        backend_.reset();
    }

    void profitText_data() {
        QTest::addColumn<QString>("yk");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");  // invalid: plain
        QTest::newRow("profit") << u"12.5"_s << u"+12.5"_s << red;
        QTest::newRow("loss") << u"-3"_s << u"-3"_s << green;
        QTest::newRow("zero") << u"0"_s << u"0"_s << theme::flat;
        // Zero is judged by value but the text is kept: "0.00" gets neither a sign nor a shorter
        // form.
        QTest::newRow("zero with decimals") << u"0.00"_s << u"0.00"_s << theme::flat;
        // The mask passes through this function too, and as it is not a number it comes back
        // without sign or colour.
        QTest::newRow("masked") << u"******"_s << u"******"_s << QColor();
    }

    void profitText() {
        QFETCH(QString, yk);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        // Called without any page, since the function is static and depends on its argument alone.
        const JizhangAccountDetailState::ProfitText profit = JizhangAccountDetailState::getZykText(yk);
        QCOMPARE(profit.text, shown);
        QCOMPARE(profit.color, color);
    }

    // The figures as received under the account's name, masked by the eye, and masked still after
    // a switch to another currency, whose figures the request asks for; the eye brings them back.
    void summaryMasksAcrossACurrencySwitch() {
        // The reply has to be in place before the page opens, because opening it sends the first
        // request.
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s, u"-3"_s)));
        bench_->navigator().toNamed(detailRoute, {{u"id"_s, u"3,7"_s}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QVERIFY(page);
        QTRY_COMPARE(text(page, "accountName"), u"招商银行+盈透证券"_s);
        // A plain load sends the key alone.
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).first()), QByteArray("currency"));
        // The thousands separators are the page's work: the reply holds 1200000.00. The loss keeps
        // the minus it came with, and the percentage is shown as received.
        QCOMPARE(figures(page), QStringList({u"880,000.00"_s, u"-3"_s, u"1,200,000.00"_s, u"320,000.00"_s, u"26.67%"_s}));
        auto *profit = page->findChild<QLabel *>(u"profit"_s);
        QCOMPARE(profit->palette().color(QPalette::WindowText), green);
        QVERIFY(profit->font().bold());
        auto *dropdown = page->findChild<CurrecyDropDown *>();
        QCOMPARE(dropdown->currentText(), u"人民币"_s);
        QCOMPARE(dropdown->width(), 80);

        // Masking is immediate and needs no request, so the labels are compared without waiting.
        QTest::mouseClick(button(page, "eye"), Qt::LeftButton);
        QCOMPARE(figures(page), QStringList(5, u"******"_s));
        QVERIFY(!profit->font().bold());

        QJsonObject dollars = summary(u"172000.00"_s, u"1.8"_s, u"USD"_s);
        // A different jzc makes it certain that the figures unmasked at the end come from the
        // second reply.
        dollars.insert(u"jzc"_s, u"126000.00"_s);
        backend_->replyEnvelopeFor(summaryPath, envelope(dollars));
        // Emits the signal a user's pick would raise. Index 0 asks for CNY, 1 for USD and 2 for
        // HKD.
        Q_EMIT dropdown->activated(1);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).last()), QByteArray("currency=USD"));
        // The request count only proves that the request arrived. With the figures masked no
        // figure changes when the reply is applied, so a fixed wait gives it time.
        QTest::qWait(100);
        QCOMPARE(page->state().currency(), u"USD"_s);
        QCOMPARE(dropdown->currentText(), u"美元"_s);
        QCOMPARE(figures(page), QStringList(5, u"******"_s));

        QTest::mouseClick(button(page, "eye"), Qt::LeftButton);
        // The sign is added for a gain, "1.8" becoming "+1.8". The last two figures equal the
        // earlier ones only because summary() holds them constant.
        QCOMPARE(figures(page), QStringList({u"126,000.00"_s, u"+1.8"_s, u"172,000.00"_s, u"320,000.00"_s, u"26.67%"_s}));
        QCOMPARE(profit->palette().color(QPalette::WindowText), red);
        QVERIFY(bench_->toasts().isEmpty());
    }

    // A summary without a profit shows 0 in neutral grey; a failed one leaves the figures as they were, and
    // the dropdown goes back to their currency.
    void missingProfitAndFailedSummary() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s, QJsonValue::Undefined)));
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(text(page, "jzc"), u"880,000.00"_s);
        QCOMPARE(text(page, "profit"), u"0"_s);
        QCOMPARE(page->findChild<QLabel *>(u"profit"_s)->palette().color(QPalette::WindowText), theme::flat);

        // Replaces the reply for the next request; the failure is told by the code inside the
        // body, and its message becomes the toast.
        backend_->replyEnvelopeFor(summaryPath, R"({"code":500,"message":"服务繁忙"})");
        auto *dropdown = page->findChild<CurrecyDropDown *>();
        Q_EMIT dropdown->activated(2);
        // No event loop has run since the signal, so this is the state before the reply: the
        // dropdown shows the pick at once and has to be put back when the request fails.
        QCOMPARE(dropdown->currentText(), u"港币"_s);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"服务繁忙"_s});
        QCOMPARE(text(page, "jzc"), u"880,000.00"_s);
        QCOMPARE(dropdown->currentText(), u"人民币"_s);
        QCOMPARE(page->state().currency(), u"CNY"_s);
    }

    // The dropdown names the currency of the figures shown, as their reply gives it: the first
    // load's, and the later of two switches whose replies come in the other order.
    void currencyFollowsTheLatestReply() {
        // The reply to a plain load is in USD although init_currency says CNY, so the two possible
        // sources for the dropdown's text can be told apart.
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s, u"12.5"_s, u"USD"_s)));
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        auto *dropdown = page->findChild<CurrecyDropDown *>();
        QTRY_COMPARE(text(page, "total"), u"1,200,000.00"_s);
        QCOMPARE(dropdown->currentText(), u"美元"_s);  // not the first account's own 人民币

        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"8800000.00"_s, u"12.5"_s, u"CNY"_s)));
        backend_->answerAfter(400);
        Q_EMIT dropdown->activated(0);
        // The slow request must have reached the responder before the reply and the delay are
        // changed below. Otherwise both switches could get the HKD figures and nothing would be
        // overtaken.
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1300000.00"_s, u"12.5"_s, u"HKD"_s)));
        backend_->answerAfter(0);
        Q_EMIT dropdown->activated(2);
        QTRY_COMPARE(text(page, "total"), u"1,300,000.00"_s);
        QCOMPARE(dropdown->currentText(), u"港币"_s);
        passTimeToShowNothingMoreHappens(600);  // the overtaken reply has come by now
        // Had the overtaken reply been applied, this would read 8,800,000.00 and the currency
        // would be back to CNY.
        QCOMPARE(text(page, "total"), u"1,300,000.00"_s);
        QCOMPARE(page->state().currency(), u"HKD"_s);
        QCOMPARE(dropdown->currentText(), u"港币"_s);
    }

    void assetsSection_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("hint");
        QTest::newRow("zero") << u"0"_s << true;
        QTest::newRow("zero with decimals") << u"0.00"_s << true;
        // The rule is a total above zero, not merely a non-zero one, so a debt hides the tag view
        // too.
        QTest::newRow("below zero") << u"-5.00"_s << true;
        // The smallest amount above zero guards against rounding or cutting the total to a whole
        // number.
        QTest::newRow("assets") << u"0.01"_s << false;
    }

    // The orange hint stands in for the tag view while the account holds nothing, also before the
    // first summary arrives.
    void assetsSection() {
        QFETCH(QString, total);
        QFETCH(bool, hint);
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(total)));
        // Holds the summary back for 200 ms, so that the checks straight after the push see the
        // page before any figures have come.
        backend_->answerAfter(200);
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        auto *hintRow = page->findChild<QWidget *>(u"noAssetsRow"_s);
        auto *tagView = page->findChild<QWidget *>(u"tagAssets"_s);
        // isVisible is true only if every parent is shown as well, which is why the page is pushed
        // onto the navigator and not merely constructed.
        QVERIFY(hintRow->isVisible());
        QCOMPARE(button(page, "noAssetsHint")->text(), u"账户还没有资产,去添加资产吧"_s);
        QVERIFY(!tagView->isVisible());
        QTRY_COMPARE(text(page, "total"), total);
        QCOMPARE(hintRow->isVisible(), hint);
        QCOMPARE(tagView->isVisible(), !hint);
    }

    // Asset management gets the id text; coming back from it with changes reloads the summary in
    // the currency chosen, coming back without any (or without a word) does not.
    void assetManageAndItsReturn() {
        // A total of zero keeps the orange hint on show, and the hint's button is one of the two
        // ways to asset management pressed here.
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"0"_s)));
        bench_->navigator().toNamed(detailRoute, {{u"id"_s, u"3,7"_s}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QTRY_COMPARE(text(page, "total"), u"0"_s);
        Q_EMIT page->findChild<CurrecyDropDown *>()->activated(1);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);

        // The asset screen's own requests are not counted.
        for (const QVariant &unchanged : {QVariant(), QVariant(false)}) {
            QTest::mouseClick(button(page, "noAssetsHint"), Qt::LeftButton);
            QCOMPARE(bench_->navigator().topRoute(), assetManageRoute);
            bench_->navigator().back(unchanged);
        }
        // A request sent by mistake needs time to arrive, otherwise the unchanged count would
        // prove nothing.
        QTest::qWait(200);
        QCOMPARE(backend_->requestsTo(summaryPath).size(), 2);

        QTest::mouseClick(button(page, "assetManage"), Qt::LeftButton);
        QCOMPARE(bench_->navigator().topRoute(), assetManageRoute);
        bench_->navigator().back(true);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 3);
        // The canned reply still says CNY, so the USD in this query comes from the choice made and
        // not from the last reply.
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).last()), QByteArray("currency=USD"));
    }

    // The currency chosen is the account's from then on: the page opens in it again, named beside
    // the totals; another account still opens in its own.
    void theChosenCurrencyIsRememberedPerAccount() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        bench_->navigator().toNamed(detailRoute, {{u"id"_s, u"3,7"_s}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QTRY_COMPARE(text(page, "summaryCurrency"), u"人民币"_s);
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1300000.00"_s, u"12.5"_s, u"HKD"_s)));
        Q_EMIT page->findChild<CurrecyDropDown *>()->activated(2);
        QTRY_COMPARE(text(page, "summaryCurrency"), u"港币"_s);
        bench_->navigator().back();

        // The first account was switched to HKD and asks for it on reopening; the second has no
        // choice stored and sends the bare key.
        const std::pair<QString, QByteArray> reopened[] = {{u"3,7"_s, "currency=HKD"}, {u"5"_s, "currency"}};
        for (const auto &[id, query] : reopened) {
            const QByteArray path = "/api/jizhang/accounts/get/" + id.toUtf8();
            backend_->replyEnvelopeFor(path, envelope(summary(u"1300000.00"_s, u"12.5"_s, u"HKD"_s)));
            // The path of the first account already has two requests, the plain load and the
            // switch, so the count is taken relative to this point.
            const qsizetype before = backend_->requestsTo(path).size();
            bench_->navigator().toNamed(detailRoute, {{u"id"_s, id}});
            auto *opened = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
            QTRY_COMPARE(text(opened, "total"), u"1,300,000.00"_s);
            // Exactly one more request: the page asks in the remembered currency straight away,
            // without a plain load before it.
            QCOMPARE(backend_->requestsTo(path).size(), before + 1);
            QCOMPARE(queryOf(backend_->requestsTo(path).last()), query);
            bench_->navigator().back();
        }
    }

    // A pull reloads in the currency chosen and keeps the eye closed.
    void pullRefreshes() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(text(page, "jzc"), u"880,000.00"_s);
        QTest::mouseClick(button(page, "eye"), Qt::LeftButton);
        Q_EMIT page->findChild<CurrecyDropDown *>()->activated(2);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).last()), QByteArray("currency=HKD"));

        auto *strip = page->findChild<PullToRefresh *>();
        pull(page);
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Completed);
        QCOMPARE(page->findChild<QLabel *>(u"refreshCompletedText"_s)->text(), u"刷新完成"_s);
        // Three requests in all: the first load, the switch and the pull.
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 3);
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).last()), QByteArray("currency=HKD"));
        QCOMPARE(figures(page), QStringList(5, u"******"_s));
    }

    void priceUpdate_data() {
        QTest::addColumn<QByteArray>("market");  // the market-data reply to every price look-up
        QTest::addColumn<QString>("price");
        // The price is f43 with the decimal point moved left by f59 places: 345678 with 2 gives
        // 3456.78.
        QTest::newRow("priced") << QByteArray(R"({"data":{"f43":345678,"f59":2}})") << u"3456.78"_s;
        // A dash instead of a number is a failed look-up. It does not stop the run: the test below
        // still expects both securities to be asked for and both to be in the stored body.
        QTest::newRow("look-up fails") << QByteArray(R"({"data":{"f43":"-","f59":2}})") << QString();
    }

    // One security at a time, the ring advancing; the prices stored for the id text; the done
    // toast; the summary reloaded in the page's currency.
    void priceUpdate() {
        QFETCH(QByteArray, market);
        QFETCH(QString, price);
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        const QJsonArray secids{QJsonObject{{u"secid"_s, u"1.600519"_s}}, QJsonObject{{u"secid"_s, u"116.00700"_s}}};
        backend_->replyEnvelopeFor(secidsPath, envelope(secids));
        backend_->replyEnvelopeFor(storePricesPath, envelope(QJsonValue::Null));
        market_->replyEnvelopeFor(pricePath, market);
        // With replies held for 300 ms, the check made 150 ms after the first request falls while
        // that request is still unanswered. Look-ups sent in parallel would show up there as two
        // requests.
        market_->answerAfter(300);
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(text(page, "jzc"), u"880,000.00"_s);
        // Collects the progress at each change, because the value in between is gone by the time
        // the toast appears. With two securities it is 0.5 after the first and 1.0 after the
        // second.
        QList<double> progress;
        connect(&page->state(), &JizhangAccountDetailState::changed, this,
                [&] { progress << page->state().progress(); });

        auto *update = page->findChild<QStackedWidget *>(u"updateStack"_s);
        QTest::mouseClick(button(page, "updatePrices"), Qt::LeftButton);
        // Page 1 of the stack is shown while an update runs and page 0, with the button,
        // otherwise. The switch happens within the click itself.
        QCOMPARE(update->currentIndex(), 1);
        QTRY_COMPARE(market_->requests.size(), 1);
        QTest::qWait(150);
        QCOMPARE(market_->requests.size(), 1);  // the second waits for the first
        QTRY_COMPARE(bench_->toasts(), QStringList{u"更新金融类资产实时价格完成"_s});
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 2.0);
        QCOMPARE(update->currentIndex(), 0);
        QVERIFY(progress.contains(0.5));
        QCOMPARE(progress.last(), 1.0);
        QCOMPARE(market_->requests.size(), 2);
        QVERIFY(market_->requests[0].target.contains("&secid=1.600519&"));
        QVERIFY(market_->requests[1].target.contains("&secid=116.00700&"));

        const QList<TestResponder::Request> stored = backend_->requestsTo(storePricesPath);
        QCOMPARE(stored.size(), 1);
        // The prices go out as one array in a single call, in the order the securities were
        // listed, each price as a string and not as a number.
        QCOMPARE(QJsonDocument::fromJson(stored.first().body).array(),
                 QJsonArray({QJsonObject{{u"secid"_s, u"1.600519"_s}, {u"price"_s, price}},
                             QJsonObject{{u"secid"_s, u"116.00700"_s}, {u"price"_s, price}}}));
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);
        // No currency was chosen, yet the reload names CNY, the currency of the figures on show,
        // where the first load sent only the bare key.
        QCOMPARE(queryOf(backend_->requestsTo(summaryPath).last()), QByteArray("currency=CNY"));
    }

    void priceUpdateWithoutSecurities() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        // An empty list is a successful answer, so the update ends with a toast of its own and
        // progress 1.0, without look-ups, a store call or a reload.
        backend_->replyEnvelopeFor(secidsPath, envelope(QJsonArray()));
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(text(page, "jzc"), u"880,000.00"_s);
        QTest::mouseClick(button(page, "updatePrices"), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"该账户无金融类资产"_s});
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 2.0);
        QCOMPARE(page->state().progress(), 1.0);
        QCOMPARE(page->findChild<QStackedWidget *>(u"updateStack"_s)->currentIndex(), 0);
        // Gives stray requests time to arrive before the three counts below are taken.
        QTest::qWait(100);
        QVERIFY(market_->requests.isEmpty());
        QCOMPARE(backend_->requestsTo(storePricesPath).size(), 0);
        QCOMPARE(backend_->requestsTo(summaryPath).size(), 1);
    }

    // A failed store call ends the update with its toast and gives the button back: a second
    // press goes through.
    void failedPriceStoreGivesTheButtonBack() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        backend_->replyEnvelopeFor(secidsPath, envelope(QJsonArray{QJsonObject{{u"secid"_s, u"1.600519"_s}}}));
        backend_->replyEnvelopeFor(storePricesPath, R"({"code":400,"message":"价格格式错误"})");
        market_->replyEnvelopeFor(pricePath, R"({"data":{"f43":345678,"f59":2}})");
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(text(page, "jzc"), u"880,000.00"_s);
        auto *update = page->findChild<QStackedWidget *>(u"updateStack"_s);
        QTest::mouseClick(button(page, "updatePrices"), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"价格格式错误"_s});
        QCOMPARE(update->currentIndex(), 0);
        QVERIFY(!page->state().updating());
        // The summary is reloaded only after the prices were stored, so a failed store leaves the
        // count at the first load.
        QCOMPARE(backend_->requestsTo(summaryPath).size(), 1);

        backend_->replyEnvelopeFor(storePricesPath, envelope(QJsonValue::Null));
        QTest::mouseClick(button(page, "updatePrices"), Qt::LeftButton);
        // The bench keeps earlier toasts, so the second follows the first. The extra parentheses
        // stop the macro from splitting the list at its comma.
        QTRY_COMPARE(bench_->toasts(), (QStringList{u"价格格式错误"_s, u"更新金融类资产实时价格完成"_s}));
        QCOMPARE(backend_->requestsTo(storePricesPath).size(), 2);
        QCOMPARE(update->currentIndex(), 0);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 2);
    }

    // The action bar: a long press shows a button's tooltip and runs nothing; a press opens the
    // drawer, the transfer panel made anew for the id text at each opening, or the empty tag
    // manager; "取消" closes it.
    void actionBarAndDrawer() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        // Written out by hand because has_next stands beside data, at the top level of the reply.
        backend_->replyEnvelopeFor("/api/jizhang/transfer/query",
                                   R"({"code":200,"data":[],"has_next":false})");
        auto *page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        auto *tooltip = page->findChild<TapTooltip *>();

        longPress(button(page, "transfer"));
        QVERIFY(tooltip->isVisible());
        QCOMPARE(tooltip->text(), u"账户资金转入转出"_s);
        // The release that ends a long press must not count as a click, or the drawer would open
        // here.
        QVERIFY(!page->drawer());
        QTest::mouseClick(button(page, "actionHelp"), Qt::LeftButton);
        QCOMPARE(tooltip->text(), u"长按图标获取操作提示"_s);

        QTest::mouseClick(button(page, "transfer"), Qt::LeftButton);
        // The drawer and its panel are deleted on closing; QPointer turns null then, so the checks
        // below can watch for it without touching freed memory.
        QPointer<SideDrawer> drawer = page->drawer();
        QVERIFY(drawer && drawer->isVisible());
        QCOMPARE(page->state().drawerMode(), u"transfer"_s);
        QPointer<ZichanAccountTrasfer> panel = drawer->findChild<ZichanAccountTrasfer *>();
        QVERIFY(panel);
        QCOMPARE(panel->state().accountId(), u"3,7"_s);
        QTRY_COMPARE(backend_->requestsTo("/api/jizhang/transfer/query").size(), 1);
        QCOMPARE(bodyOf(backend_->requestsTo("/api/jizhang/transfer/query").first())[u"account_id"_s], u"3,7"_s);
        // The drawer lies over the right of the page.
        const QWidget *face = drawer->findChild<QWidget *>(u"sideDrawerPanel"_s);
        // QRect::right() is x + width - 1, hence the - 1 on the page's width.
        QCOMPARE(face->geometry().right(), page->width() - 1);

        QTest::mouseClick(panel->findChild<QPushButton *>(u"cancel"_s), Qt::LeftButton);
        // The drawer goes some time after the click, so this waits. The panel is its child and is
        // deleted with it, which is why the next line need not wait.
        QTRY_VERIFY(drawer.isNull());
        QVERIFY(panel.isNull());

        // The tag view loads the tree once; so does the manager, and closing it reloads the view,
        // whose tags may have changed meanwhile. The transfer panel's closing reloaded nothing.
        QTRY_COMPARE(backend_->requestsTo(treePath).size(), 1);
        QTest::mouseClick(button(page, "tagManage"), Qt::LeftButton);
        QCOMPARE(page->state().drawerMode(), u"tag_manage"_s);
        QVERIFY(page->drawer()->findChild<TagManage *>());
        QVERIFY(!page->drawer()->findChild<ZichanAccountTrasfer *>());
        QTRY_COMPARE(backend_->requestsTo(treePath).size(), 2);
        page->drawer()->close();
        QTRY_VERIFY(!page->drawer());
        QTRY_COMPARE(backend_->requestsTo(treePath).size(), 3);

        QTest::mouseClick(button(page, "transfer"), Qt::LeftButton);
        QVERIFY(page->drawer()->findChild<ZichanAccountTrasfer *>());
        // A second query shows that the reopened panel was built again and loaded its records
        // anew.
        QTRY_COMPARE(backend_->requestsTo("/api/jizhang/transfer/query").size(), 2);
    }

    void closingWhileLoadingDropsTheReply() {
        backend_->replyEnvelopeFor(summaryPath, envelope(summary(u"1200000.00"_s)));
        // The delay leaves time to close the page while its request is still unanswered.
        backend_->answerAfter(300);
        QPointer<QWidget> page = new JizhangAccountDetail(u"3,7"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(backend_->requestsTo(summaryPath).size(), 1);
        // Whether the late reply was dropped can only be read from the log, as the page is gone by
        // then. The wait of 500 ms outlasts the 300 ms delay. A failing QTRY_VERIFY in here leaves
        // only the lambda, not the test.
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "JizhangAccountDetailState", summaryPath), log.constData());
    }

    // The demo user's yuan account on the real server, its prices taken from the real simulator;
    // a transfer saved in the drawer is listed first.
    void detailFromTheServer() {
        DemoServices services;  // with the indices' closes, so the performance card draws its benchmark
        // This client asks the server directly, apart from the page, and so gives the figures the
        // page is measured against.
        ApiClient api = logInDemoUser(services);
        const nlohmann::json account = api.get("/jizhang/accounts").at("data").at(0);
        const QString id = QString::number(account.at("id").get<qint64>());

        bench_->navigator().toNamed(detailRoute, {{u"id"_s, id}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QTRY_COMPARE(text(page, "accountName"), u"招商银行储蓄"_s);
        QCOMPARE(page->findChild<CurrecyDropDown *>()->currentText(), u"人民币"_s);
        QTest::mouseClick(button(page, "updatePrices"), Qt::LeftButton);
        // The prices are looked up one after another, so the wait is far longer than the usual
        // five seconds of QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(bench_->toasts(), QStringList{u"更新金融类资产实时价格完成"_s}, 20000);
        // Read only after the update has finished, since new prices change the totals. The bare
        // key matches the page's first request.
        const nlohmann::json totals = api.get("/jizhang/accounts/get/" + id.toStdString() + "?currency").at("data");
        QTRY_COMPARE(text(page, "jzc"), withThousandsSeparators(fromJson(totals.at("jzc"))));
        QCOMPARE(text(page, "total"), withThousandsSeparators(fromJson(totals.at("total"))));
        QCOMPARE(text(page, "zfz"), withThousandsSeparators(fromJson(totals.at("zfz"))));
        QCOMPARE(text(page, "fzl"), fromJson(totals.at("fzl")));
        QVERIFY(fromJson(totals.at("total")).toDouble() > 1000);  // large enough to show a separator
        QVERIFY(text(page, "total").contains(u','));
        QVERIFY(page->findChild<QWidget *>(u"tagAssetsView"_s)->isVisible());
        QTest::qWait(2500);  // the toast fades
        saveScreenshot(bench_->window(), u"jizhang_account_detail"_s);

        QTest::mouseClick(button(page, "transfer"), Qt::LeftButton);
        auto *panel = page->drawer()->findChild<ZichanAccountTrasfer *>();
        // The existing records must be loaded before saving; only then does finding the new one in
        // front show that it is listed first.
        QTRY_VERIFY(!panel->state().records().isEmpty());
        type(panel->findChild<QLineEdit *>(u"amount"_s), u"5000"_s);
        type(remarkOf(panel), u"季度奖金"_s);
        QTest::mouseClick(panel->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);
        // Only the last toast is compared, because the one from the price update is still in the
        // list.
        QTRY_COMPARE(bench_->toasts().last(), u"保存成功!"_s);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        // Each record has a label of this name, and findChild gives the first among equals in
        // child order. The wait covers the time until the list has been rebuilt with the new
        // record.
        QTRY_COMPARE(panel->findChild<QLabel *>(u"recordMark"_s)->text(), u"季度奖金"_s);
        QWidget *first = panel->findChild<QWidget *>(u"transferRecord"_s);
        QCOMPARE(first->findChild<QLabel *>(u"recordDirection"_s)->text(), u"转入"_s);
        QVERIFY(first->findChild<QLabel *>(u"recordTitle"_s)->text().endsWith(u"  人民币"_s));
        QCOMPARE(first->findChild<QLabel *>(u"recordDate"_s)->text(), today);
        // The figures behind the drawer follow at once: cash moved in is no profit.
        const nlohmann::json after = api.get("/jizhang/accounts/get/" + id.toStdString() + "?currency").at("data");
        // Makes sure the transfer changed the profit on the server; with equal values the
        // comparison below would pass even if the page had not reloaded.
        QVERIFY(after.at("shouyi").at("shouyi") != totals.at("shouyi").at("shouyi"));
        // The expected text takes two steps: getZykText adds the sign, then the separators go into
        // the signed text.
        QTRY_COMPARE(text(page, "profit"), withThousandsSeparators(JizhangAccountDetailState::getZykText(
                                               fromJson(after.at("shouyi").at("shouyi")))
                                               .text));
        QTest::qWait(1500);
        saveScreenshot(bench_->window(), u"jizhang_transfer"_s);
    }

private:
    // Members are destroyed in reverse order, so the bench stays last here, in line with the order
    // in cleanup().
    std::unique_ptr<TestResponder> backend_;
    std::unique_ptr<TestResponder> market_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// The class is defined in this source file and not in a header, so the generated .moc file has to
// be included after it; without that the Q_OBJECT class would not link.
QTEST_MAIN(TestJizhangDetail)
#include "test_jizhang_detail.moc"

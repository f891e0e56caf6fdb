/*
 * Tests the security search page by changing its query and reading back the suggestion lines, the
 * message and which part of the body shows. One simulator serves the whole class, while the
 * stores, the registered service, the window and the page are made anew for each test. The
 * callback given to AssetSearch::open() records in closed_ and picked_ how the page ended. Replies
 * come from the simulator, except in the filter test, which points the service at a responder of
 * its own.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>
#include <optional>

#include "app_test_support.h"
#include "marketsim_fixture.h"
#include "navigator.h"
#include "pages/asset_search.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/out_netword_http_service.h"
#include "test_responder.h"

using namespace Qt::StringLiterals;

namespace {

// Name, type name and class vary while the other fields are the same in each record, so only those
// three can decide what is kept and how its line reads: 沪A with 贵州茅台 gives 【沪A】贵州茅台.
QJsonObject suggestion(const QString &typeName, const QString &classify, const QString &name) {
    return {{u"Name"_s, name},          {u"Code"_s, u"000000"_s},       {u"QuoteID"_s, u"1.000000"_s},
            {u"SecurityTypeName"_s, typeName}, {u"Classify"_s, classify}, {u"MktNum"_s, u"1"_s}};
}

// One suggestion for each line of the filter, in the filter's order, and a few it leaves out.
QByteArray everyKindOfSuggestion() {
    // Ten records, of which six must come through. Both 指数 fall out, the first although its class
    // AStock is kept for shares, and so do the future and the currency pair.
    const QJsonArray data{suggestion(u"指数"_s, u"AStock"_s, u"沪深300"_s),
                          suggestion(u"沪A"_s, u"AStock"_s, u"贵州茅台"_s),
                          suggestion(u"科创板"_s, u"23"_s, u"中芯国际"_s),
                          suggestion(u"美股"_s, u"UsStock"_s, u"苹果"_s),
                          suggestion(u"港股"_s, u"HK"_s, u"腾讯控股"_s),
                          suggestion(u"基金"_s, u"Fund"_s, u"沪深300ETF"_s),
                          suggestion(u"期货"_s, u"UniversalFutures"_s, u"COMEX黄金"_s),
                          suggestion(u"基金"_s, u"OTCFUND"_s, u"岚溪稳健债券A"_s),
                          suggestion(u"外汇"_s, u"Forex"_s, u"美元兑离岸人民币"_s),
                          suggestion(u"指数"_s, u"Index"_s, u"上证指数"_s)};
    const QJsonObject reply{{u"QuotationCodeTable"_s, QJsonObject{{u"Data"_s, data}, {u"Status"_s, 0}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

}  // namespace

class TestAssetSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { sim_ = std::make_unique<MarketsimFixture>(); }

    void init() {
        stores_ = std::make_unique<TestStores>();
        // A fresh service also undoes the origins that the filter test sets on its own.
        sim_->registerService();
        // Faults live in the simulator, which outlasts a test: one not used up would spoil a reply
        // in the next test.
        sim_->clearFaults();
        // The search opens over a plain page standing for the asset form.
        window_ = std::make_unique<QStackedWidget>();
        window_->resize(420, 700);
        navigator_ = new Navigator(window_.get(), window_.get());
        Registry::putUnowned(*navigator_);
        navigator_->push(new QLabel(u"资产表单"_s));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // The callback writes to these members, so what the previous test left is wiped before the
        // page opens.
        picked_.reset();
        closed_ = false;
        AssetSearch::open([this](const std::optional<QJsonObject> &picked) {
            closed_ = true;
            picked_ = picked;
        });
        page_ = qobject_cast<AssetSearch *>(navigator_->topPage());
        QVERIFY(page_);
    }

    // The registry was only lent the navigator, so its entry goes first, before the window is
    // destroyed.
    void cleanup() {
        Registry::remove(*navigator_);
        window_.reset();
        stores_.reset();
    }

    void cleanupTestCase() { sim_.reset(); }

    // Kept in the service's order: A and STAR shares, US and Hong Kong shares, funds; an index is
    // left out whatever its class, and so is any class the filter does not name.
    void filterKeepsSharesAndFundsInTheServiceOrder() {
        TestResponder responder;
        responder.reply(200, everyKindOfSuggestion());
        const QString origin = QUrl(responder.baseUrl()).adjusted(QUrl::RemovePath).toString();
        // Only the fourth origin is set, the one the suggestions are asked from. The path is cut
        // off the base URL because the service adds its own.
        OutNetwordHttpService::getHttp().setOrigins({{}, {}, {}, origin});

        // One character is enough: the responder gives the same list whatever is asked.
        type(u"股"_s);
        QTRY_COMPARE(lines(), QStringList({u"【沪A】贵州茅台"_s, u"【科创板】中芯国际"_s, u"【美股】苹果"_s,
                                           u"【港股】腾讯控股"_s, u"【基金】沪深300ETF"_s,
                                           u"【基金】岚溪稳健债券A"_s}));
    }

    void liveSuggestionsFromTheService_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a share") << u"贵州茅台"_s << QStringList{u"【沪A】贵州茅台"_s};
        QTest::newRow("a share and a Hong Kong share")
            << u"中国平安"_s << QStringList{u"【沪A】中国平安"_s, u"【港股】中国平安"_s};
        QTest::newRow("a future left out, the fund kept") << u"黄金"_s << QStringList{u"【基金】黄金ETF"_s};
        QTest::newRow("by code") << u"00700"_s << QStringList{u"【港股】腾讯控股"_s};
    }

    void liveSuggestionsFromTheService() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        type(query);
        QTRY_COMPARE(lines(), expected);
        // The row's tag becomes part of the file name, so two rows with one tag would share a
        // screenshot.
        saveScreenshot(window_.get(), u"asset_search_"_s + QString::fromUtf8(QTest::currentDataTag()));
    }

    void onlyIndicesFindNothing() {
        type(u"上证180"_s);
        QTRY_COMPARE(message(), u"查不到对应的资产"_s);
        QVERIFY(!list()->isVisible());
        saveScreenshot(window_.get(), u"asset_search_nothing_found"_s);
    }

    // The first reply arrives after the second: it is dropped, and the progress shows meanwhile.
    void aLateReplyToAnEarlierQueryIsIgnored() {
        // Slows a single reply, the default count, so later ones are not held back.
        sim_->inject("/api/suggest/get", "slow", 1500);
        type(u"茅台"_s);
        QVERIFY(progress()->isVisible());
        QVERIFY(!list()->isVisible());

        query()->setText(u"腾讯"_s);
        QTRY_COMPARE(lines(), QStringList{u"【港股】腾讯控股"_s});
        QTest::qWait(2500);  // long enough for the slow reply to have come
        QCOMPARE(lines(), QStringList{u"【港股】腾讯控股"_s});
    }

    void aFailureShowsItsErrorUntilTheQueryChanges() {
        sim_->inject("/api/suggest/get", "http500");
        // Set in a single change: typed, the two characters would change the query twice, while
        // the fault spoils just one reply.
        query()->setText(u"茅台"_s);
        QTRY_COMPARE(message(), u"Error: HTTP 500"_s);
        // Leaves 茅, which still finds the share, and the one fault is used up by now.
        QTest::keyClick(query(), Qt::Key_Backspace);
        QTRY_COMPARE(lines(), QStringList{u"【沪A】贵州茅台"_s});
    }

    void clearEmptiesQueryAndBody() {
        type(u"茅台"_s);
        QTRY_VERIFY(list()->isVisible());
        QTest::mouseClick(page_->findChild<QToolButton *>(u"assetSearchClear"_s), Qt::LeftButton);
        // Checked without waiting: the click itself has to empty everything.
        QCOMPARE(query()->text(), QString());
        QVERIFY(!list()->isVisible());
        QVERIFY(!progress()->isVisible());
        QVERIFY(!page_->findChild<QLabel *>(u"assetSearchMessage"_s)->isVisible());
    }

    void enterShowsAnEmptyBodyUntilTheQueryChanges() {
        type(u"茅台"_s);
        QTRY_VERIFY(list()->isVisible());
        QTest::keyClick(query(), Qt::Key_Return);
        // The results area stays; only the list in it is hidden.
        QVERIFY(page_->findChild<QWidget *>(u"assetSearchResults"_s)->isVisible());
        QVERIFY(!list()->isVisible());
        QTest::keyClick(query(), Qt::Key_Backspace);
        QTRY_COMPARE(lines(), QStringList{u"【沪A】贵州茅台"_s});
    }

    void pickingALineHandsBackTheWholeRecord() {
        // Asked straight from the same service, so the comparison below covers the whole record,
        // including fields the line does not show.
        const QJsonObject expected = waitForResult(searchSuggest(u"宁德时代"_s)).first().toObject();
        type(u"宁德时代"_s);
        QTRY_COMPARE(lines(), QStringList{u"【深A】宁德时代"_s});
        QListWidget *shown = list();
        // visualItemRect() is in viewport coordinates, and an item view takes its clicks there.
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, shown->visualItemRect(shown->item(0)).center());
        QVERIFY(closed_);
        QCOMPARE(picked_, std::optional<QJsonObject>(expected));
        QCOMPARE(navigator_->depth(), 1);
    }

    void backWithoutAPickHandsBackNothing() {
        type(u"茅台"_s);
        QTRY_VERIFY(list()->isVisible());
        QTest::mouseClick(page_->findChild<QToolButton *>(u"assetSearchBack"_s), Qt::LeftButton);
        QVERIFY(closed_);
        // picked_ was empty before as well; it is closed_ that shows the callback ran.
        QCOMPARE(picked_, std::nullopt);
        QCOMPARE(navigator_->depth(), 1);
    }

    // The page goes while its request is out; the reply must not touch it.
    void closingWhileWaiting() {
        sim_->inject("/api/suggest/get", "slow", 300);
        type(u"茅台"_s);
        const QByteArray log = capturedStdout([&] {
            navigator_->back();
            // page_ turns null once the page is really deleted, which may come later than back()
            // returns.
            QTRY_VERIFY(!page_);
            QTest::qWait(100);  // the answer would come 300 ms after the request
        });
        QVERIFY(closed_);
        // The request was aborted as the page went, and its operation ended without touching it.
        QVERIFY2(log.contains("/api/suggest/get aborted: its screen closed"), log.constData());
        QVERIFY2(log.contains("late reply dropped: AssetSearchState"), log.constData());
    }

private:
    // Types `text` one character at a time, as an input method commits Chinese text.
    void type(const QString &text) const {
        for (const QChar c : text) {
            QInputMethodEvent commit;
            commit.setCommitString(c);
            // sendEvent() runs the handler before it returns and needs no keyboard focus, so the
            // whole text is in place when type() ends, after one change of the query per
            // character.
            QApplication::sendEvent(query(), &commit);
        }
    }
    QLineEdit *query() const { return page_->findChild<QLineEdit *>(u"assetSearchQuery"_s); }
    QListWidget *list() const { return page_->findChild<QListWidget *>(u"assetSearchSuggestions"_s); }
    QProgressBar *progress() const { return page_->findChild<QProgressBar *>(u"assetSearchProgress"_s); }

    // A hidden label counts as no message, so waiting for a text also waits until it shows, and
    // text left in a hidden label does no harm.
    QString message() const {
        const QLabel *label = page_->findChild<QLabel *>(u"assetSearchMessage"_s);
        return label->isVisible() ? label->text() : QString();
    }

    // A hidden list and an empty one both give no lines; tests that must tell them apart ask
    // isVisible().
    QStringList lines() const {
        QStringList texts;
        if (!list()->isVisible())
            return texts;
        for (int i = 0; i < list()->count(); ++i)
            texts.append(list()->item(i)->text());
        return texts;
    }

    std::unique_ptr<MarketsimFixture> sim_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QStackedWidget> window_;
    Navigator *navigator_ = nullptr;
    // Becomes null when the page is deleted. The helpers above go through it, so they must not be
    // called after the page has closed.
    QPointer<AssetSearch> page_;
    std::optional<QJsonObject> picked_;
    bool closed_ = false;
};

QTEST_MAIN(TestAssetSearch)
#include "test_asset_search.moc"

/*
 * Drives the account's tag-asset view through mouse clicks and checks what it then shows and which
 * requests it sent. A scripted responder stands in for the server: a test sets replies by path,
 * opens the view in a test window, and reads back labels, buttons, ring sections and the recorded
 * requests. The tree reply sets off the requests for the chosen root's groups and the chosen
 * child's assets, so replies have to be set before the view opens. Replies come asynchronously, so
 * checks on loaded data wait, while checks on what a click changes at once do not. The last test
 * compares the view with a real server instead.
 */
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "components/chart_palette.h"
#include "components/ring_chart.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/account_detail_state.h"
#include "pages/jizhang/account_detail_tag_assets.h"
#include "pages/jizhang/account_detail_tag_assets_state.h"
#include "demo_login.h"
#include "test_zhishu_support.h"
#include "utils/number_text.h"
#include "utils/string_extensions.h"

using namespace Qt::StringLiterals;

namespace {

// The numbers in these paths are account 9, then root tag 5, then child tag 51 or 0, matching the
// ids in tree() and open().
const QByteArray treePath = "/api/jizhang/tags/tree";
const QByteArray groupPath = "/api/jizhang/assets/tag_group/9/5";
const QByteArray stocksPath = "/api/jizhang/assets/list/9/5/51";
const QByteArray untaggedPath = "/api/jizhang/assets/list/9/5/0";

QJsonObject tag(qint64 id, const QString &name) { return {{u"id"_s, id}, {u"name"_s, name}}; }

// 资产类别 with two children, a root whose children are an empty list, and one without the key.
QJsonArray tree() {
    // This root comes first with 51 as its first child, so opening the view requests groupPath and
    // stocksPath without a tap.
    QJsonObject kinds = tag(5, u"资产类别"_s);
    kinds.insert(u"children"_s, QJsonArray{tag(51, u"股票"_s), tag(52, u"债券"_s)});
    QJsonObject empty = tag(6, u"空根"_s);
    empty.insert(u"children"_s, QJsonArray());
    return {kinds, empty, tag(7, u"无子"_s)};
}

// The rate is a raw JSON value because the tests send it both as a number and as text, and the
// view has to read either.
QJsonObject group(const QString &name, const QJsonValue &rate) { return {{u"tag_name"_s, name}, {u"rate"_s, rate}}; }

QJsonObject asset(const QString &name, const QJsonValue &total, const QString &currency, const QJsonValue &rate) {
    return {{u"name"_s, name}, {u"total"_s, total}, {u"currency"_s, currency}, {u"rate"_s, rate}};
}

// `row` is the object name of a scroll area that must exist in the view, since the result of the
// lookup is used directly.
QList<QPushButton *> buttons(QWidget *view, const char *row) {
    return view->findChild<QScrollArea *>(QString::fromLatin1(row))->findChildren<QPushButton *>();
}

QStringList texts(QWidget *view, const char *row) {
    QStringList result;
    for (const QPushButton *button : buttons(view, row))
        result << button->text();
    return result;
}

// Gives the first checked button's text, or an empty string when none is checked, so a comparison
// with a real name then fails.
QString checked(QWidget *view, const char *row) {
    for (const QPushButton *button : buttons(view, row))
        if (button->isChecked())
            return button->text();
    return {};
}

// Returns straight after the click, so no button from the list is touched once the view has
// reacted to it. QFAIL marks the test as failed but leaves only this helper; the calling test runs
// on.
void tap(QWidget *view, const char *row, const QString &text) {
    for (QPushButton *button : buttons(view, row))
        if (button->text() == text)
            return QTest::mouseClick(button, Qt::LeftButton);
    QFAIL(qPrintable(u"no tag button "_s + text));
}

// The asset rows as shown: name, share and amount of each.
QList<QStringList> shownRows(QWidget *view) {
    // The three label lists are joined by index, which relies on a row having exactly one label of
    // each kind, found in the same order.
    QList<QStringList> rows;
    const QList<QLabel *> titles = view->findChildren<QLabel *>(u"entryTitle"_s);
    const QList<QLabel *> shares = view->findChildren<QLabel *>(u"entrySubtitle"_s);
    const QList<QLabel *> amounts = view->findChildren<QLabel *>(u"assetAmount"_s);
    for (qsizetype i = 0; i < titles.size(); ++i)
        rows.append({titles[i]->text(), shares[i]->text(), amounts[i]->text()});
    return rows;
}

// A missing label counts as "not shown" rather than as an error, so this can be polled while the
// view is still loading.
bool showsNoData(QWidget *view) {
    const auto *empty = view->findChild<QLabel *>(u"noTagAssets"_s);
    return empty && empty->text() == u"查无数据"_s;
}

QList<QByteArray> targets(const TestResponder &responder) {
    QList<QByteArray> result;
    for (const TestResponder::Request &request : responder.requests)
        result << request.target;
    return result;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no replies or
// recorded requests carry over.
class TestJizhangTagAssets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The responder has to exist before the bench, which is built with its address.
        backend_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(backend_->baseUrl());
        TestStores::logIn();
        // The default tree for the tests; one that needs another sets a new reply for the same
        // path later, as the empty-tree test does.
        backend_->replyEnvelopeFor(treePath, envelope(tree()));
    }
    void cleanup() {
        // Torn down in the reverse of the building order, so the window and its pages go while the
        // responder still exists.
        bench_.reset();
        backend_.reset();
    }

    // The navigator holds the page once it is pushed: going back destroys the view, so the
    // returned pointer is good only while the page is open.
    AccountTagAssetsView *open() {
        auto *view = new AccountTagAssetsView(u"9"_s);
        bench_->navigator().push(view);
        return view;
    }

    // The first root and child are chosen as the tree arrives: the children end in "无标签",
    // the ring leaves out an empty group but keeps its colour slot, the row shows its share and
    // amount. "无标签" asks for child 0; a root without children asks nothing and empties all.
    void tagRowsAndTheirCalls() {
        // One rate is a number, one is zero and one is text, which covers both JSON forms and the
        // group the ring must skip.
        backend_->replyEnvelopeFor(groupPath, envelope(QJsonArray{group(u"股票"_s, 0.6), group(u"债券"_s, 0),
                                                                  group(u"无标签"_s, u"0.4"_s)}));
        backend_->replyEnvelopeFor(stocksPath,
                                   envelope(QJsonArray{asset(u"贵州茅台"_s, u"1200.5"_s, u"CNY"_s, 0.2345)}));
        backend_->replyEnvelopeFor(untaggedPath, envelope(QJsonArray()));
        AccountTagAssetsView *view = open();
        // Rows on screen prove that the tree and the assets have arrived, but not the groups,
        // which is why the ring is waited for separately below.
        QTRY_COMPARE(shownRows(view), QList<QStringList>({{u"贵州茅台"_s, u"23.5%"_s, u"1,200.5 人民币"_s}}));
        QCOMPARE(texts(view, "rootRow"), QStringList({u"资产类别"_s, u"空根"_s, u"无子"_s}));
        QCOMPARE(checked(view, "rootRow"), u"资产类别"_s);
        QCOMPARE(texts(view, "childRow"), QStringList({u"股票"_s, u"债券"_s, u"无标签"_s}));
        QCOMPARE(checked(view, "childRow"), u"股票"_s);
        // The bar is filled to the share: blue up to 23.45 % of its width, light after it.
        const QImage bar = view->findChild<QWidget *>(u"shareBar"_s)->grab().toImage();
        QCOMPARE(bar.height(), 3);
        // Sampled in the middle of the three pixel rows and two pixels either side of the edge,
        // clear of any blending there. In a bar 400 wide the edge is at int(93.8) = 93, so pixels
        // 91 and 95 are read.
        QCOMPARE(bar.pixelColor(int(bar.width() * 0.2345) - 2, 1), QColor(0x21, 0x96, 0xF3));
        QCOMPARE(bar.pixelColor(int(bar.width() * 0.2345) + 2, 1), QColor(0xBB, 0xDE, 0xFB));
        QTRY_COMPARE(view->ring()->sections().size(), 2);
        const auto &sections = view->ring()->sections();
        QCOMPARE(sections[0].label, u"股票:60.0%"_s);
        // Position is the index in the server's list, not among the drawn sections: the third
        // group is drawn second but keeps slot 2 and its colour.
        QCOMPARE(sections[1].position, 2);
        QCOMPARE(sections[1].color, chartPalette()[2]);
        QCOMPARE(sections[1].label, u"无标签:40.0%"_s);
        QCOMPARE(view->ring()->height(), 230);
        QList<QByteArray> sent = targets(*backend_);
        // Groups and assets are requested independently and may arrive in either order, so the
        // targets are sorted before comparing.
        std::sort(sent.begin(), sent.end());
        QCOMPARE(sent, QList<QByteArray>({stocksPath, groupPath, treePath}));

        tap(view, "childRow", u"无标签"_s);
        QTRY_VERIFY(showsNoData(view));
        QCOMPARE(backend_->requests.last().target, untaggedPath);
        QCOMPARE(checked(view, "childRow"), u"无标签"_s);
        // Tapping the child already chosen must send nothing. The pause gives a stray request time
        // to arrive; the count stays at four: tree, groups, and the assets of 51 and of 0.
        tap(view, "childRow", u"无标签"_s);
        QTest::qWait(100);
        QCOMPARE(backend_->requests.size(), 4);

        // Covers both forms of a childless root, an empty list and a missing key. Nothing is
        // fetched, so the checks follow the tap without waiting.
        for (const QString &root : {u"空根"_s, u"无子"_s}) {
            tap(view, "rootRow", root);
            QCOMPARE(checked(view, "rootRow"), root);
            QVERIFY(texts(view, "childRow").isEmpty());
            QVERIFY(view->ring()->sections().isEmpty());
            QVERIFY(showsNoData(view));
        }
        QTest::qWait(100);
        QCOMPARE(backend_->requests.size(), 4);

        // Coming back fetches again instead of reusing earlier replies: groups and first child's
        // assets take the count from 4 to 6. The choice is the first child again, not the one
        // tapped before.
        tap(view, "rootRow", u"资产类别"_s);
        QTRY_COMPARE(backend_->requests.size(), 6);
        QCOMPARE(checked(view, "childRow"), u"股票"_s);
        QTRY_COMPARE(shownRows(view).size(), 1);
    }

    // An empty label stands for a group that gets none. The limit itself is excluded: 0.015 gives
    // no label, while 0.0151 is 1.51 % and shows as 1.5%.
    void groupLabel_data() {
        QTest::addColumn<QJsonValue>("rate");
        QTest::addColumn<QString>("label");
        QTest::newRow("small") << QJsonValue(0.01) << QString();
        QTest::newRow("at the limit") << QJsonValue(0.015) << QString();
        QTest::newRow("just above") << QJsonValue(u"0.0151"_s) << u"科技:1.5%"_s;
        QTest::newRow("a fifth") << QJsonValue(0.2) << u"科技:20.0%"_s;
        QTest::newRow("rounded") << QJsonValue(u"0.2345"_s) << u"科技:23.5%"_s;
    }

    // Only a share above 1.5 % is labelled, with one decimal.
    void groupLabel() {
        QFETCH(QJsonValue, rate);
        QFETCH(QString, label);
        QCOMPARE(AccountTagAssetsViewState::groupLabel(group(u"科技"_s, rate)), label);
    }

    // Fourteen groups: the first twelve in the palette with labels alternately near and far, the
    // last two in random opaque colours and near.
    void fourteenGroups() {
        QJsonArray groups;
        // Equal shares of 1/14 are 7.14 %, well above the label limit, so all fourteen sections
        // carry a label reading 7.1%.
        for (int k = 0; k < 14; ++k)
            groups.append(group(u"组%1"_s.arg(k), 1.0 / 14));
        backend_->replyEnvelopeFor(groupPath, envelope(groups));
        AccountTagAssetsView *view = open();
        QTRY_COMPARE(view->ring()->sections().size(), 14);
        const auto &sections = view->ring()->sections();
        for (qsizetype k = 0; k < 14; ++k) {
            const double distance = std::hypot(sections[k].labelCentre.x(), sections[k].labelCentre.y());
            // Label centres are measured from the ring's centre. Near is 40 + 40 * 1.6 = 104 and
            // far is 40 + 40 * 2 = 120; section 1 is far, but 13 is near although odd, being past
            // the palette.
            const double expected = 40 + 40 * (k < 12 && k % 2 == 1 ? 2.0 : 1.6);
            QVERIFY2(std::abs(distance - expected) < 1e-6, qPrintable(u"section %1"_s.arg(k)));
            QCOMPARE(sections[k].label, u"组%1:7.1%"_s.arg(k));
            if (k < 12)
                QCOMPARE(sections[k].color, chartPalette()[k]);
        }
        // Random colours have no fixed value to compare with, so only the bounds of their channels
        // are checked.
        for (const qsizetype k : {12, 13}) {
            const QColor color = sections[k].color;
            QVERIFY(color.red() < 200 && color.green() < 250 && color.blue() < 250 && color.alpha() == 255);
        }
    }

    // The view's eye masks every amount, keeps the currency name, and the mask holds when the rows
    // load again; opened again, the real amounts come back.
    void eyeMasksAcrossAReload() {
        backend_->replyEnvelopeFor(stocksPath, envelope(QJsonArray{asset(u"苹果"_s, 100, u"USD"_s, 0.5),
                                                                   asset(u"腾讯"_s, u"50.5"_s, u"HKD"_s, u"0.25"_s)}));
        AccountTagAssetsView *view = open();
        QTRY_COMPARE(shownRows(view).size(), 2);
        QTest::mouseClick(view->findChild<QToolButton *>(u"tagAssetsEye"_s), Qt::LeftButton);
        const QList<QStringList> masked{{u"苹果"_s, u"50.0%"_s, u"****** 美元"_s},
                                        {u"腾讯"_s, u"25.0%"_s, u"****** 港币"_s}};
        QCOMPARE(shownRows(view), masked);

        // Waiting for the rows alone would prove nothing, as the old masked rows already match.
        // The second request is awaited first, then a pause lets its reply be drawn.
        view->state().loadTagsData();
        QTRY_COMPARE(backend_->count(stocksPath), 2);
        QTest::qWait(100);
        QCOMPARE(shownRows(view), masked);
        QTest::mouseClick(view->findChild<QToolButton *>(u"tagAssetsEye"_s), Qt::LeftButton);
        QCOMPARE(shownRows(view), QList<QStringList>({{u"苹果"_s, u"50.0%"_s, u"100 美元"_s},
                                                      {u"腾讯"_s, u"25.0%"_s, u"50.5 港币"_s}}));
    }

    // The groups of a root the user has already left are not drawn for the one now chosen.
    void groupsOfALeftRootAreDropped() {
        backend_->replyEnvelopeFor(groupPath, envelope(QJsonArray{group(u"股票"_s, 1)}));
        // Set before opening, so the tree is delayed too; the groups' reply is then still out when
        // the other root is tapped.
        backend_->answerAfter(300);
        AccountTagAssetsView *view = open();
        QTRY_COMPARE(texts(view, "rootRow").size(), 3);
        tap(view, "rootRow", u"空根"_s);
        // Makes sure the request really went out, as otherwise an empty ring would prove nothing.
        // The wait after it outlasts the 300 ms delay, so the late reply has come by the time of
        // the checks.
        QTRY_COMPARE(backend_->count(groupPath), 1);
        QTest::qWait(500);
        QVERIFY(view->ring()->sections().isEmpty());
        QVERIFY(showsNoData(view));
    }

    // The tree comes back empty while a root's groups and a child's assets are on their way: the
    // view empties, and the replies, which belong to no root now, are dropped.
    void emptyTreeDropsRepliesInFlight() {
        backend_->replyEnvelopeFor(groupPath, envelope(QJsonArray{group(u"股票"_s, 1)}));
        backend_->replyEnvelopeFor(stocksPath, envelope(QJsonArray{asset(u"贵州茅台"_s, 100, u"CNY"_s, 1)}));
        AccountTagAssetsView *view = open();
        QTRY_COMPARE(shownRows(view).size(), 1);
        // Moving to a childless root first makes the next tap a change of root, which sends both
        // requests a second time.
        tap(view, "rootRow", u"空根"_s);
        QTRY_VERIFY(showsNoData(view));
        backend_->answerAfter(400);
        tap(view, "rootRow", u"资产类别"_s);
        // Both requests must have reached the responder while the delay is on. Only then is it
        // lifted, so the empty tree overtakes their replies.
        QTRY_COMPARE(backend_->count(groupPath), 2);
        QTRY_COMPARE(backend_->count(stocksPath), 2);
        backend_->answerAfter(0);
        backend_->replyEnvelopeFor(treePath, envelope(QJsonArray()));
        view->state().loadTagsData();
        QTRY_VERIFY(texts(view, "rootRow").isEmpty());
        // Longer than the 400 ms delay, so both late replies have had their chance to refill the
        // view before it is checked.
        QTest::qWait(600);
        // With no roots the selection is -1, not 0.
        QCOMPARE(view->state().selectedRoot(), -1);
        QVERIFY(view->state().rows().isEmpty());
        QVERIFY(view->state().groups().isEmpty());
        QVERIFY(texts(view, "childRow").isEmpty());
        QVERIFY(view->ring()->sections().isEmpty());
        QVERIFY(showsNoData(view));
    }

    void closingWhileLoadingDropsTheReply() {
        backend_->answerAfter(300);
        // A QPointer turns null when the widget is destroyed, which shows that going back really
        // deleted the view while the tree was still on its way.
        QPointer<QWidget> view = open();
        QTRY_COMPARE(backend_->count(treePath), 1);
        // A dropped reply leaves no trace on screen, so the proof is the log, captured from the
        // closing until after the 300 ms delay has run out.
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(view.isNull());
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "AccountTagAssetsViewState", treePath), log.constData());
    }

    // In the account detail: the view comes with the first summary that holds assets, for the
    // page's id text, and the page's refresh loads the tags again, choosing the first root again.
    void detailRefreshReloadsTheTags() {
        backend_->replyEnvelopeFor("/api/jizhang/accounts/get/9",
                                   envelope(QJsonObject{{u"init_currency"_s, u"CNY"_s}, {u"total"_s, u"100.00"_s}}));
        auto *page = new JizhangAccountDetail(u"9"_s);
        bench_->navigator().push(page);
        // The view is not there as soon as the page is pushed; it appears once the summary reply
        // has been handled.
        QTRY_VERIFY(page->findChild<AccountTagAssetsView *>());
        auto *view = page->findChild<AccountTagAssetsView *>();
        QCOMPARE(view->state().accountId(), u"9"_s);
        QTRY_COMPARE(checked(view, "rootRow"), u"资产类别"_s);
        // Leaves the first root on purpose: finding it checked again after the refresh then shows
        // a new choice, not the old one left standing.
        tap(view, "rootRow", u"空根"_s);
        page->state().refreshAll();
        QTRY_COMPARE(backend_->count(treePath), 2);
        QTRY_COMPARE(checked(view, "rootRow"), u"资产类别"_s);
        QCOMPARE(checked(view, "childRow"), u"股票"_s);
    }

    // The demo user's yuan account on the real server: the tag view opens on its first root and
    // first child, shows the server's assets of that child and the ring of the root's groups.
    void demoAccountByTag() {
        TestServices services;
        const ApiClient api = logInDemoUser(services);
        // The expected values are read straight from the server before the page opens, so the view
        // is compared with the data itself and not with its own state.
        const std::string id = std::to_string(api.get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());
        const nlohmann::json root = api.get("/jizhang/tags/tree").at("data").at(0);
        const nlohmann::json child = root.at("children").at(0);
        const std::string rootId = std::to_string(root.at("id").get<qint64>());
        const nlohmann::json assets =
            api.get("/jizhang/assets/list/" + id + "/" + rootId + "/" + std::to_string(child.at("id").get<qint64>()))
                .at("data");
        const nlohmann::json groups = api.get("/jizhang/assets/tag_group/" + id + "/" + rootId).at("data");
        // With no assets the size comparison below would pass before anything had loaded, and the
        // loop would check nothing.
        QVERIFY(!assets.empty());

        bench_->navigator().toNamed(u"/jizhang/account/detail"_s, {{u"id"_s, QString::fromStdString(id)}});
        auto *page = qobject_cast<JizhangAccountDetail *>(bench_->navigator().topPage());
        QTRY_VERIFY(page->findChild<AccountTagAssetsView *>());
        auto *view = page->findChild<AccountTagAssetsView *>();
        QTRY_COMPARE(shownRows(view).size(), qsizetype(assets.size()));
        QCOMPARE(checked(view, "rootRow"), QString::fromStdString(root.at("name").get<std::string>()));
        QCOMPARE(checked(view, "childRow"), QString::fromStdString(child.at("name").get<std::string>()));
        QCOMPARE(texts(view, "childRow").last(), u"无标签"_s);
        for (qsizetype i = 0; i < shownRows(view).size(); ++i) {
            const nlohmann::json &row = assets.at(i);
            QCOMPARE(shownRows(view)[i].first(), QString::fromStdString(row.at("name").get<std::string>()));
            const QString total = QString::fromStdString(row.at("total").get<std::string>());
            const QString currency = QString::fromStdString(row.at("currency").get<std::string>());
            // The server sends the total as text; the view adds only thousands separators, a space
            // and the currency's name.
            QCOMPARE(shownRows(view)[i].last(), withThousandsSeparators(total) + u' ' + StringUtils::currencyName(currency));
        }
        // The ring is filled by a request of its own, so the rows being there does not mean its
        // sections are.
        QTRY_VERIFY(!view->ring()->sections().isEmpty());
        QStringList labels;
        for (const auto &section : view->ring()->sections())
            labels << section.label;
        QStringList groupNames;
        for (const nlohmann::json &group : groups)
            groupNames << QString::fromStdString(group.at("tag_name").get<std::string>());
        // Holds only if the server's first group has a share large enough to be drawn and
        // labelled; a smaller one would leave the first label empty or belonging to another group.
        QVERIFY2(labels.first().startsWith(groupNames.first() + u':'), qPrintable(labels.join(u' ')));

        auto *scroll = page->findChild<QScrollArea *>(u"pageScroll"_s);
        scroll->ensureWidgetVisible(view->ring(), 0, 60);
        QTest::qWait(300);  // the ring's animation
        saveScreenshot(bench_->window(), u"jizhang_tag_assets"_s);
    }

private:
    // Declared before the bench so that, members being destroyed in reverse order, the responder
    // outlives it even without cleanup().
    std::unique_ptr<TestResponder> backend_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// Supplies main() with an application object, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestJizhangTagAssets)
#include "test_jizhang_tag_assets.moc"

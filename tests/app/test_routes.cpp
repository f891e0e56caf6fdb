/*
 * Tests how a requested name is turned into a screen, first as a plain lookup and then through the
 * app's navigator and its stack of pages. The lookup cuts the query, falls back to a registered
 * prefix and applies the login guard to what it found. The navigator tests watch depth and top
 * route, and use QPointer to see that closed pages are really deleted.
 */
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include "app_test_support.h"
#include "my_app.h"
#include "navigator.h"
#include "registry.h"
#include "routes.h"
#include "startup.h"

class TestRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row, so a login made by one row is gone in the next.
    void init() {
        stores_ = std::make_unique<TestStores>();
        initControllers();
    }
    void cleanup() { stores_.reset(); }

    void lookup_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("opened");

        QTest::newRow("home") << "/" << false << "/";
        QTest::newRow("no leading slash") << "celue/detail" << false << "/celue/detail";
        QTest::newRow("query is not part of the path") << "/celue/detail?id=3" << false << "/celue/detail";
        QTest::newRow("trailing slash") << "/zhishu/list/" << false << "/zhishu/list";
        // Compare with the next row: "/zhishu" itself is not registered, so the fallback goes on
        // to "/", whereas "/celue/list" is and stops it there.
        QTest::newRow("unknown segment, no registered prefix") << "/zhishu/nosuch" << false << "/";
        QTest::newRow("unknown segment under a real route") << "/celue/list/extra" << false << "/celue/list";
        QTest::newRow("unknown name") << "/nothing/here" << false << "/";
        QTest::newRow("empty name") << "" << false << "/";
        QTest::newRow("guarded, logged out") << "/jizhang/account" << false << "/login";
        // The guard looks at the route reached by fallback: "/uc/nosuch" becomes "/uc", which
        // needs a login.
        QTest::newRow("guarded prefix, logged out") << "/uc/nosuch" << false << "/login";
        QTest::newRow("guarded with query, logged out") << "/jizhang/account/detail?id=3,7" << false << "/login";
        QTest::newRow("guarded, logged in") << "/uc/info" << true << "/uc/info";
        QTest::newRow("deepest guarded, logged in") << "/jizhang/account/asset_manage" << true
                                                    << "/jizhang/account/asset_manage";
        QTest::newRow("guarded prefix, logged in") << "/jizhang/account/nosuch" << true << "/jizhang/account";
        QTest::newRow("not-found page") << "/not_found" << false << "/not_found";
    }

    void lookup() {
        QFETCH(QString, requested);
        QFETCH(bool, loggedIn);
        QFETCH(QString, opened);
        if (loggedIn)
            TestStores::logIn();
        // Only the lookup is asked here, with no app or page created.
        QCOMPARE(openingOf(requested).route.name, opened);
    }

    void opensPagesWithArgumentsAndGuard() {
        MyApp app;
        Navigator &nav = app.navigator();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.topRoute(), QStringLiteral("/"));

        nav.toNamed(QStringLiteral("/jizhang/account"));
        QCOMPARE(nav.topRoute(), QStringLiteral("/login"));
        // The redirect leaves one login screen: asking for it again, directly or through the
        // guard, opens nothing.
        nav.toNamed(QStringLiteral("/login"));
        nav.toNamed(QStringLiteral("/uc"));
        // Home and a single login screen, although three requests have led to it.
        QCOMPARE(nav.depth(), 2);

        // After a login the login screen closes and the screen it came from is on top again.
        TestStores::logIn();
        nav.back();
        QCOMPARE(nav.topRoute(), QStringLiteral("/"));
        nav.toNamed(QStringLiteral("/uc/info"));
        QCOMPARE(nav.topRoute(), QStringLiteral("/uc/info"));
        // A route that is already on top is not opened a second time.
        nav.toNamed(QStringLiteral("/uc/info"));
        QCOMPARE(nav.depth(), 2);
    }

    void backHandsTheResultToTheOpener() {
        MyApp app;
        Navigator &nav = app.navigator();
        QVariant received;
        int calls = 0;
        nav.toNamed(QStringLiteral("/user_agreement"), {}, [&](const QVariant &result) {
            received = result;
            ++calls;
        });
        // The pointer turns null when the page is deleted, which may happen only after control
        // returns to the event loop, hence the polling below.
        QPointer<QWidget> agreement = nav.topPage();
        nav.back(true);
        // Checked without waiting: the callback has run by the time back() returns, and later
        // calls must not run it again.
        QCOMPARE(calls, 1);
        QCOMPARE(received, QVariant(true));
        QCOMPARE(nav.depth(), 1);
        QTRY_VERIFY(agreement.isNull());

        // With one page left, back does nothing.
        nav.back(false);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(calls, 1);
    }

    void pagesOpenedDirectlyAreKnownByTheirKind() {
        MyApp app;
        Navigator &nav = app.navigator();
        nav.push(new QLabel(QStringLiteral("a")));
        QPointer<QWidget> second = new QLabel(QStringLiteral("b"));
        nav.push(second);
        // The second label has the same widget class as the page on top, so it is not stacked but
        // deleted; push() therefore takes ownership even of a page it refuses. A QStackedWidget is
        // another class and goes on top.
        QCOMPARE(nav.depth(), 2);
        QTRY_VERIFY(second.isNull());
        nav.push(new QStackedWidget);
        QCOMPARE(nav.depth(), 3);
    }

    void offAllNamedReplacesTheStack() {
        MyApp app;
        Navigator &nav = app.navigator();
        nav.toNamed(QStringLiteral("/zhishu/list"));
        // The stack is three deep here, so the depth of 1 below shows that every page was
        // replaced, not just the top one.
        nav.toNamed(QStringLiteral("/celue/detail"), {{QStringLiteral("id"), QStringLiteral("3")}});
        QPointer<QWidget> old = nav.topPage();
        nav.offAllNamed(QStringLiteral("/"));
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.topRoute(), QStringLiteral("/"));
        QTRY_VERIFY(old.isNull());
    }

    void titleOfTheRootApp() { QCOMPARE(MyApp::title(), QStringLiteral("岚溪理财")); }

private:
    std::unique_ptr<TestStores> stores_;
};

QTEST_MAIN(TestRoutes)
#include "test_routes.moc"

/*
 * Checks the app's shell: which page each bottom tab shows with and without a login, when that
 * page is rebuilt, and where the drawer and the data tools lead. A test writes a login to the
 * stores if it needs one, calls start() to build the controllers and the whole app, and then
 * clicks widgets or drives HomeState directly. Logging in later takes two steps, since the stored
 * login reaches the page only after UserInfoController has read it again.
 */
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include "app_test_support.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/data_tools_nav.h"
#include "pages/home.h"
#include "pages/home_state.h"
#include "pages/nav_row.h"
#include "registry.h"
#include "repository/user_info.h"
#include "startup.h"
#include "widgets/side_drawer.h"
#include "widgets/toast.h"

class TestHome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
    }

    // The window goes first and takes the app with it, so no page outlives the stores.
    void cleanup() {
        window_.reset();
        stores_.reset();
    }

    void tabsFollowTheLogin_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("body");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<QString>("page");
        using B = HomeState::Body;
        // The enum is carried as an int and the page as its class name, so a failed row prints
        // readable values. With a login, tab 0 changes to a page that has no title bar; tab 3
        // changes its page and keeps the bar.
        QTest::newRow("visitor, market") << false << 0 << int(B::MarketDashboard) << true << "HangQingDashbord";
        QTest::newRow("visitor, tools") << false << 1 << int(B::DataTools) << true << "DataToolNav";
        QTest::newRow("visitor, strategies") << false << 2 << int(B::Strategies) << true << "CeNueListPage";
        QTest::newRow("visitor, bookkeeping") << false << 3 << int(B::ProductIntroduction) << true
                                              << "ProductIntroduce";
        QTest::newRow("user, market") << true << 0 << int(B::MarketTabs) << false << "HangQingTabsPage";
        QTest::newRow("user, bookkeeping") << true << 3 << int(B::Accounts) << true << "JizhangAccountList";
    }

    void tabsFollowTheLogin() {
        QFETCH(bool, loggedIn);
        QFETCH(int, tab);
        QFETCH(int, body);
        QFETCH(bool, titleBar);
        QFETCH(QString, page);
        // Has to happen before start(), so that the controllers find the login when they are
        // created.
        if (loggedIn)
            TestStores::logIn();
        HomePage &home = start();
        QTest::mouseClick(home.findChild<QToolButton *>(QString("homeTab%1").arg(tab)), Qt::LeftButton);
        QCOMPARE(home.state().tabIndex(), tab);
        QCOMPARE(int(home.state().body()), body);
        QCOMPARE(home.findChild<QWidget *>("appBar") != nullptr, titleBar);
        if (titleBar)
            QCOMPARE(home.findChild<QLabel *>("appBarTitle")->text(), HomeState::tabTitle(tab));
        // Checks the page that was really built, not just what the state says should be shown.
        QCOMPARE(QString(home.findChild<QWidget *>("homeBody")->metaObject()->className()), page);
    }

    void loggingInOnTheBookkeepingTabShowsTheAccounts() {
        HomePage &home = start();
        home.state().onTabChanged(3);
        QCOMPARE(home.state().body(), HomeState::Body::ProductIntroduction);
        TestStores::logIn();
        // TestStores::logIn() changes only what is stored. This call makes the controller read it,
        // and the body must then follow without another tab change.
        Registry::find<UserInfoController>().onInit();
        QCOMPARE(home.state().body(), HomeState::Body::Accounts);
    }

    // A login rebuilds the tab's page under the open drawer; a profile reload rebuilds nothing,
    // and neither does the first step of a logout, which replaces the whole shell afterwards.
    void onlyAChangeOfLoginRebuildsThePage() {
        HomePage &home = start();
        auto &users = Registry::find<UserInfoController>();
        QTest::mouseClick(home.findChild<QToolButton *>("openDrawer"), Qt::LeftButton);
        QPointer<QWidget> visitorPage = home.findChild<QWidget *>("homeBody");
        TestStores::logIn();
        users.onInit();
        // Retried, as the old page may go only once the event loop runs.
        QTRY_VERIFY(visitorPage.isNull());
        QWidget *userPage = home.findChild<QWidget *>("homeBody");
        QVERIFY(home.drawer().isOpen());
        // The new page is created after the drawer and could be stacked above it. The widget found
        // at the drawer's centre must therefore be the drawer or something inside it.
        const QPoint inDrawer = home.drawer().mapTo(&home, home.drawer().rect().center());
        QVERIFY(home.drawer().isAncestorOf(home.childAt(inDrawer)) || home.childAt(inDrawer) == &home.drawer());

        // A QPointer turns null when its page is deleted. A rebuilt page would thus differ from it
        // even if it happened to get the same address.
        QPointer<QWidget> kept = userPage;
        UserInfo renamed = users.user();
        renamed.nickname = "新昵称";
        users.setUser(renamed);
        // An empty user is the first step of a logout.
        users.setUser(UserInfo());
        // Gives a rebuild that was put off to the event loop the chance to happen before the
        // comparison.
        QCoreApplication::processEvents();
        QCOMPARE(home.findChild<QWidget *>("homeBody"), kept.data());
    }

    void theDrawerLeadsToTheLogin() {
        HomePage &home = start();
        QTest::mouseClick(home.findChild<QToolButton *>("openDrawer"), Qt::LeftButton);
        QVERIFY(home.drawer().isOpen());
        saveScreenshot(window_.get(), "home-drawer");
        auto *row = home.drawer().findChild<NavRow *>("navRow");
        QCOMPARE(row->findChild<QLabel *>("navRowTitle")->text(), QString("去登录"));
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!home.drawer().isOpen());
        QCOMPARE(Registry::find<Navigator>().topRoute(), QString("/login"));
    }

    void dataToolsOpenTheirRoutes() {
        HomePage &home = start();
        home.state().onTabChanged(1);
        const auto rows = home.findChild<DataToolNav *>()->findChildren<NavRow *>();
        // The rows are used by position below, so their number and order are part of what is
        // tested.
        QCOMPARE(rows.size(), 8);
        saveScreenshot(window_.get(), "home-data-tools");
        QCOMPARE(rows[1]->findChild<QLabel *>("navRowTitle")->text(), QString("指数指标"));
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(Registry::find<Navigator>().topRoute(), QString("/zhishu/list"));
    }

private:
    // The controllers must exist before MyApp, whose pages look them up. The app is a child of the
    // window and is deleted with it. The home page has to be the top page at this point, as the
    // cast is not checked.
    HomePage &start() {
        initControllers();
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
        return *qobject_cast<HomePage *>(app_->navigator().topPage());
    }

    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    MyApp *app_ = nullptr;
};

QTEST_MAIN(TestHome)
#include "test_home.moc"

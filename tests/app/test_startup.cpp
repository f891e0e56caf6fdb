/*
 * Runs the application's start-up and checks what stands afterwards: the main window, the objects
 * found through Registry, and the first requests to the backend. startApplication gives back a
 * task, which a test either waits out or acts on while it is still pending. Registry is shared by
 * the whole process, so cleanup empties it between tests. The same window checks serve the full
 * start and WindowUtil::readyToShow on a bare widget. All tests run inside the one
 * LanxiApplication made in main.
 */
#include <QScreen>
#include <QtTest>

#include "app_test_support.h"
#include "build_settings.h"
#include "controller/asset_manage_drawer_ctl.h"
#include "controller/shouyili_daterange_ctl.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "registry.h"
#include "repository/credential_store.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
#include "startup.h"
#include "utils/app_style.h"
#include "utils/error_handler.h"
#include "utils/windows.h"
#include "test_responder.h"

namespace {

// A view whose handler fails. The event is the app's own kind: Qt's input events keep copies that
// are never freed when a throw passes through Qt's frames, which would hide real leaks.
class ThrowingView : public QWidget {
public:
    // Qt hands events of type QEvent::User and above to customEvent.
    static constexpr QEvent::Type failing = QEvent::User;
    int handled = 0;

protected:
    // The count goes up before the throw, so it shows that the event arrived although the handler
    // never returns normally.
    void customEvent(QEvent *) override {
        ++handled;
        throw std::runtime_error("a handler failed");
    }
};

// A failed check returns from this helper only: the calling test is marked as failed but by
// default runs on.
void expectWindowOptions(QWidget *window) {
    QCOMPARE(window->windowTitle(), QString("岚溪理财"));
    QCOMPARE(window->size(), QSize(800, 800));
    QCOMPARE(window->minimumSize(), QSize(400, 400));
    QVERIFY(!(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)));
    // The frame includes the title bar and borders, and the available area leaves out panels and
    // docks. On a free area of 1920 by 1080, a frame of 800 by 800 starts at x 560 and ends at
    // 1359, so both centres have x 959.
    QCOMPARE(window->frameGeometry().center(), window->screen()->availableGeometry().center());
}

// Where the window's frame was when it was first shown.
class FirstShowPosition : public QObject {
public:
    // Must be constructed before the window is shown, or the first show goes unseen. The window is
    // not owned.
    explicit FirstShowPosition(QWidget *window) { window->installEventFilter(this); }
    std::optional<QRect> frame;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Once a frame is recorded, later shows leave it alone.
        if (event->type() == QEvent::Show && !frame)
            frame = static_cast<QWidget *>(watched)->frameGeometry();
        // False passes the event on, so watching does not change how the window is shown.
        return false;
    }
};

// Null when no such window exists, which is how a test can tell that it is gone.
QWidget *mainWindowOnScreen() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("mainWindow"))
            return widget;
    return nullptr;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after each test function and each data row, failed ones included.
    void cleanup() { Registry::clear(); }

    void startsWithItsWindowServicesAndControllers() {
        QTemporaryDir data;
        QWidget *window = QCoro::waitFor(startApplication(data.path()));
        // The test owns the window. Locals are destroyed in reverse order, so the window goes
        // before its data directory does.
        std::unique_ptr<QWidget> owner(window);
        QTRY_VERIFY(window->isVisible());
        expectWindowOptions(window);

        QCOMPARE(Registry::find<HttpService>().baseUrl(), QUrl(QString::fromUtf8(build_settings::apiBaseUrl)));
        Registry::find<OutNetwordHttpService>();
        QVERIFY(!Registry::find<UserInfoController>().isLogin());
        QCOMPARE(Registry::find<SmsCodeController>().mobile(), QString());
        QVERIFY(!Registry::find<SmsCodeController>().codeRequested());
        QCOMPARE(Registry::find<ShouyiliDateRangeController>().beginDate, QString());
        QCOMPARE(Registry::find<AssetManageDrawerController>().mode(), QString("add"));
        QVERIFY(Registry::find<AssetManageDrawerController>().tagIds().isEmpty());
        QCOMPARE(Registry::find<Navigator>().topRoute(), QString("/"));

        // The window never gets smaller than its minimum.
        window->resize(200, 100);
        // Both sides of the requested 200 by 100 lie below the minimum, so Qt raises both to 400.
        QCOMPARE(window->size(), QSize(400, 400));
    }

    void theStoredUserIsLoadedAtStart() {
        TestStores stores;
        // The user has to be stored before initControllers, because the controller is expected to
        // have it straight after set-up.
        TestStores::logIn(9);
        initControllers();
        QCOMPARE(Registry::find<UserInfoController>().user().id, 9);
        QVERIFY(Registry::find<UserInfoController>().isLogin());
    }

    void windowOptionsWinOverWhatThePlatformLeft_data() {
        // The state travels as an int, which a test column carries without registration, and is
        // turned back into Qt::WindowStates in the test.
        QTest::addColumn<int>("state");
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
        QTest::newRow("full-screen") << int(Qt::WindowFullScreen);
    }

    void windowOptionsWinOverWhatThePlatformLeft() {
        QFETCH(int, state);
        QWidget window;
        window.setWindowState(Qt::WindowStates(state));
        window.show();
        WindowUtil::readyToShow(&window);
        expectWindowOptions(&window);
        QVERIFY(window.isVisible());
    }

    void theWindowIsCentredBeforeItIsFirstShown() {
        QWidget window;
        // A place off the centre, so that only readyToShow can account for a centred frame.
        window.move(3, 5);
        FirstShowPosition shown(&window);
        WindowUtil::readyToShow(&window);
        QVERIFY(shown.frame.has_value());
        QCOMPARE(shown.frame->center(), window.screen()->availableGeometry().center());
        // Equal frames mean that the window did not move or change size after it appeared.
        QCOMPARE(*shown.frame, window.frameGeometry());
    }

    void closingTheWindowDuringStartUpEndsStartUp() {
        QTemporaryDir data;
        auto startUp = startApplication(data.path());
        // The task is suspended here with the main window already made, which is what lets the
        // next line find and delete it.
        QVERIFY(!startUp.isReady());
        delete mainWindowOnScreen();
        // The task must still run to its end, and give null instead of a pointer to the deleted
        // window.
        QCOMPARE(waitForResult(std::move(startUp)), nullptr);
        QVERIFY(!mainWindowOnScreen());
    }

    // The credential store opens after the first paint. A login kept from the last run (here the
    // file copy that start-up moves into the store) must still reach the start-up token refresh
    // and every backend request: none goes out with an empty token.
    void requestsWaitForTheStoredLogin() {
        TestResponder backend;
        QTemporaryDir data;
        QFile file(data.filePath("store.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QJsonObject tokens{{"access_token", "acc-5"}, {"refresh_token", "ref-5"}};
        const QJsonObject user{{"id", 5}, {"telephone", "13800138000"}};
        file.write(QJsonDocument(QJsonObject{{"login", tokens}, {"user_info", user}}).toJson());
        // Closing flushes the buffered bytes. The file object lives until the test ends, so
        // without this start-up could read an incomplete file.
        file.close();

        auto startUp = startApplication(data.path());
        QVERIFY(!startUp.isReady());
        QVERIFY(!Registry::find<CredentialStore>().isOpen());
        // The services are registered but the credential store is still closed, so no request has
        // gone out yet. Later, the first ones could go to the address from build_settings.
        Registry::find<HttpService>().init(backend.baseUrl());
        std::unique_ptr<QWidget> window(waitForResult(std::move(startUp)));
        QVERIFY(Registry::find<UserInfoController>().isLogin());

        QTRY_COMPARE(backend.count("/api/auth/token/refresh"), 1);
        QTRY_VERIFY(backend.count("/api/system/notice/query") >= 1);
        // The two waits above guarantee that there are requests to look at, so the loop cannot
        // pass by being empty.
        for (const TestResponder::Request &request : backend.requests) {
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer acc-5"));
            if (request.target.startsWith("/api/auth/token/refresh"))
                QCOMPARE(request.body, QByteArray("ref-5"));
        }
    }

    void chineseLocaleAndQtTexts() {
        applyAppStyle(*qApp);
        // A default-constructed QLocale takes the application's default locale, so this reads what
        // applyAppStyle has set.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        // Without a translator that knows the text, translate returns the source, "Cancel".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
        QCOMPARE(QLocale().toString(QDate(2024, 3, 15), QLocale::LongFormat).contains("2024年3月15日"), true);
    }

    void anErrorInAHandlerLeavesTheAppRunning() {
        ThrowingView view;
        view.resize(50, 50);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Posted events are delivered from the event loop, so the throw does not surface in this
        // function. The second event shows that the loop still delivers after the first failure.
        QCoreApplication::postEvent(&view, new QEvent(ThrowingView::failing));
        QCoreApplication::postEvent(&view, new QEvent(ThrowingView::failing));
        QTRY_COMPARE(view.handled, 2);
        QVERIFY(view.isVisible());
    }
};

int main(int argc, char *argv[]) {
    // Has to exist before any test creates a widget.
    LanxiApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"

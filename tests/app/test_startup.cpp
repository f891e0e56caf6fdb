#include <QScreen>
#include <QtTest>

#include "app_test_support.h"
#include "controller/asset_manage_drawer_ctl.h"
#include "controller/shouyili_daterange_ctl.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "registry.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
#include "startup.h"
#include "utils/app_style.h"
#include "utils/error_handler.h"
#include "utils/windows.h"

namespace {

class ThrowingButton : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override {
        ++presses;
        throw std::runtime_error("a handler failed");
    }
};

void expectWindowOptions(QWidget *window) {
    QCOMPARE(window->windowTitle(), QString("岚溪理财"));
    QCOMPARE(window->size(), QSize(800, 800));
    QCOMPARE(window->minimumSize(), QSize(400, 400));
    QVERIFY(!(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)));
    QCOMPARE(window->frameGeometry().center(), window->screen()->availableGeometry().center());
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Registry::clear(); }

    void startsWithItsWindowServicesAndControllers() {
        QTemporaryDir data;
        QWidget *window = QCoro::waitFor(startApplication(data.path()));
        std::unique_ptr<QWidget> owner(window);
        QTRY_VERIFY(window->isVisible());
        expectWindowOptions(window);

        QCOMPARE(Registry::find<HttpService>().baseUrl(), QUrl("http://127.0.0.1:9000/api"));
        Registry::find<OutNetwordHttpService>();
        QVERIFY(!Registry::find<UserInfoController>().isLogin());
        QCOMPARE(Registry::find<SmsCodeController>().mobile(), QString());
        QVERIFY(!Registry::find<SmsCodeController>().codeRequested());
        QCOMPARE(Registry::find<ShouyiliDateRangeController>().beginDate, QString());
        QCOMPARE(Registry::find<AssetManageDrawerController>().mode, QString("add"));
        QVERIFY(Registry::find<AssetManageDrawerController>().tagIds.isEmpty());
        QCOMPARE(Registry::find<Navigator>().topRoute(), QString("/"));

        // The window never gets smaller than its minimum.
        window->resize(200, 100);
        QCOMPARE(window->size(), QSize(400, 400));
    }

    void theStoredUserIsLoadedAtStart() {
        TestStores stores;
        TestStores::logIn(9);
        initControllers();
        QCOMPARE(Registry::find<UserInfoController>().user().id, 9);
        QVERIFY(Registry::find<UserInfoController>().isLogin());
    }

    void windowOptionsWinOverWhatThePlatformLeft_data() {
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

    void chineseLocaleAndQtTexts() {
        applyAppStyle(*qApp);
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
        QCOMPARE(QLocale().toString(QDate(2024, 3, 15), QLocale::LongFormat).contains("2024年3月15日"), true);
    }

    void anErrorInAHandlerLeavesTheAppRunning() {
        ThrowingButton button;
        button.resize(50, 50);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.presses, 2);
        QVERIFY(button.isVisible());
    }
};

int main(int argc, char *argv[]) {
    LanxiApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"

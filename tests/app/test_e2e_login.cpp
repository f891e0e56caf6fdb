/*
 * Drives the login screen as a user would, with typed keys and clicks on widgets found by object
 * name, and then checks the route, the stored user and the stored token. Each test gets its own
 * server, stores and window from init(). A code must be requested on the page before it can be
 * read from the outbox, and since replies arrive while the event loop runs, their effects are
 * polled with the QTRY macros.
 */
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/login/phone_login.h"
#include "registry.h"
#include "repository/credential_store.h"
#include "repository/token_storage.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_services.h"
#include "widgets/countdown_ring.h"
#include "widgets/toast.h"

// The login screen against the real lanxi-server: codes come from its development outbox.
class TestE2eLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        services_ = std::make_unique<TestServices>();
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        Registry::put(std::make_unique<HttpService>())
            .init(QString::fromStdString(services_->server().baseUrl()) + "/api");
        initControllers();
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
    }

    void cleanup() {
        // The window goes first, while the stores and the server still exist; the server goes
        // last. app_ is not reset here, so it must not be used until init() sets it again.
        window_.reset();
        stores_.reset();
        services_.reset();
    }

    void smsLoginOpensTheGuardedRoute() {
        Navigator &nav = app_->navigator();
        // Without a login the guarded route leads to the login page. After the login the user
        // lands on "/", not on the route first asked for, which has to be opened again below.
        nav.toNamed("/jizhang/account");
        QCOMPARE(nav.topRoute(), QString("/login"));
        logInBySms("13912345678");
        QCOMPARE(nav.topRoute(), QString("/"));
        QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());
        QCOMPARE(userinfo_storage::getUserInfo().telephone, QString("13912345678"));
        QCOMPARE(userinfo_storage::getUserInfo().nickname, QString("13912345678"));
        nav.toNamed("/jizhang/account");
        QCOMPARE(nav.topRoute(), QString("/jizhang/account"));
    }

    void aWrongCodeIsRefusedAndNothingIsStored() {
        Navigator &nav = app_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        requestCode(page, "13700001111");
        QTest::keyClicks(page->findChild<QLineEdit *>("smsCode"), wrongCode("13700001111"));
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>("loginSubmit"), Qt::LeftButton);
        QTRY_VERIFY(!Registry::find<Toast>().currentText().isEmpty());
        // The toast marks the refusal; the extra wait gives a late route change or a stored token
        // time to show up, since the two checks below expect that nothing happens.
        QTest::qWait(200);
        QCOMPARE(nav.topRoute(), QString("/login"));
        QCOMPARE(token_storage::getToken(), QString());
    }

    void passwordLoginAfterSettingAPasswordAndLogout() {
        logInBySms("13600002222");
        QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());
        waitForResult(Registry::find<HttpService>().post(
            "/usercenter/reset/password", QJsonObject{{"password", "lanxi-2026!"}, {"password_two", "lanxi-2026!"}}));

        // Read before logout(), after which the storage is expected to be empty. The 200 first
        // proves that the token works, so the later 401 can be put down to the logout.
        const std::string oldToken = token_storage::getToken().toStdString();
        QCOMPARE(profileCodeWith(oldToken), 200);
        Registry::find<UserInfoController>().logout();
        // The server ended that login: its token no longer works.
        QTRY_COMPARE(profileCodeWith(oldToken), 401);
        QVERIFY(!userinfo_storage::isLogin());
        QCOMPARE(token_storage::getToken(), QString());
        QVERIFY(!Registry::find<CredentialStore>().read("login"));

        Navigator &nav = app_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        QTest::mouseClick(page->findChild<QPushButton *>("switchLoginType"), Qt::LeftButton);
        QTest::keyClicks(page->findChild<QLineEdit *>("loginMobile"), "13600002222");
        QTest::keyClicks(page->findChild<QLineEdit *>("loginPassword"), "lanxi-2026!");
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>("loginSubmit"), Qt::LeftButton);
        QTRY_COMPARE(nav.topRoute(), QString("/"));
        QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());
        QVERIFY(!token_storage::getToken().isEmpty());
    }

private:
    // Asks the server directly with the given token, past the app's own HttpService, so the answer
    // does not depend on the token the app has stored. The result is the "code" field of the JSON
    // body, not the HTTP status; a body without it gives 0.
    int profileCodeWith(const std::string &token) {
        HttpHeaders headers = signedHeaders();
        headers.emplace_back("Authorization", "Bearer " + token);
        const auto reply = HttpClient(services_->server().port()).get("/api/usercenter/profile", headers);
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object().value("code").toInt();
    }

    // Returns once the countdown is visible, which the callers take as the sign that the outbox
    // can be read.
    void requestCode(PhoneLogin *page, const QString &mobile) {
        QTest::keyClicks(page->findChild<QLineEdit *>("smsMobile"), mobile);
        QTest::mouseClick(page->findChild<QPushButton *>("getCode"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<CountdownRing *>("countdownRing")->isVisible());
    }

    QString outboxCode(const QString &mobile) {
        const auto code = latestSmsCode(services_->dataDir(), mobile.toStdString());
        return code ? QString::fromStdString(*code) : QString();
    }

    // Uses the second constant only when the real code happens to be the first, so the result
    // differs from the real code in either case.
    QString wrongCode(const QString &mobile) { return outboxCode(mobile) == "000000" ? "111111" : "000000"; }

    void logInBySms(const QString &mobile) {
        Navigator &nav = app_->navigator();
        if (nav.topRoute() != "/login")
            nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        // A failed QVERIFY or QCOMPARE returns from this helper only; the calling test goes on,
        // though it is marked as failed.
        QVERIFY(page);
        requestCode(page, mobile);
        const QString code = outboxCode(mobile);
        // outboxCode() gives an empty text when there is no code, which fails here with size 0
        // before anything is typed.
        QCOMPARE(code.size(), 6);
        QTest::keyClicks(page->findChild<QLineEdit *>("smsCode"), code);
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>("loginSubmit"), Qt::LeftButton);
        QTRY_VERIFY(nav.topRoute() != "/login");
    }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    MyApp *app_ = nullptr;
};

QTEST_MAIN(TestE2eLogin)
#include "test_e2e_login.moc"

/*
 * Drives start-up, login, SMS codes and logout through the real controllers and pages, with a
 * local responder in place of the backend. Each test prepares stored data and replies, calls
 * start(), then acts through widgets or controllers and checks the requests sent, the stored
 * tokens, the toast and the navigator's top route. Data stored before start() decides whether
 * start-up asks for a token refresh. The mobile number and code live in a controller shared by the
 * SMS views, so they outlast a single view but not a logout.
 */
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "components/sms_code.h"
#include "components/sms_code_state.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/login/phone_login.h"
#include "pages/login/phone_login_state.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "repository/userinfo_storage.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_responder.h"
#include "utils/clock.h"
#include "widgets/countdown_ring.h"
#include "widgets/toast.h"

namespace {

// The same tokens answer the refresh and both login routes, so finding acc-new in the store shows
// that one of these replies was accepted and saved.
const QByteArray tokensEnvelope = R"({"code":200,"data":{"access_token":"acc-new","refresh_token":"ref-new"}})";
const QByteArray profileEnvelope = R"({"code":200,"data":{"id":3,"telephone":"13800138000"}})";

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so none of them sees
    // another's stores, requests or toast. The window comes before the toast that is built on it,
    // and the responder before the HTTP service that takes its base URL.
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        responder_ = std::make_unique<TestResponder>();
        responder_->replyEnvelopeFor("/api/auth/token/refresh", tokensEnvelope);
        responder_->replyEnvelopeFor("/api/auth/web/login", tokensEnvelope);
        responder_->replyEnvelopeFor("/api/auth/login", tokensEnvelope);
        responder_->replyEnvelopeFor("/api/usercenter/profile", profileEnvelope);
        Registry::put(std::make_unique<HttpService>()).init(responder_->baseUrl());
        window_->show();
    }

    // Clears the fixed clock first, so that its date doesn't reach the next test. The navigator
    // then goes before the window it was built on, and the responder goes last.
    void cleanup() {
        clock_now::setForTesting({});
        nav_.reset();
        window_.reset();
        stores_.reset();
        responder_.reset();
    }

    // Each row gives what is stored before start-up and whether a refresh must follow. An empty
    // date or token stands for one that was never stored.
    void tokenRefreshAtStart_data() {
        QTest::addColumn<bool>("storedUser");
        QTest::addColumn<QString>("lastRefresh");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<bool>("sent");
        // "Now" is 2024-03-15 10:00.
        QTest::newRow("no stored user") << false << "" << "ref-1" << false;
        QTest::newRow("refreshed today") << true << "2024-03-15" << "ref-1" << false;
        // Together with the next row this fixes the limit: on 15 March a refresh made on the 14th
        // is recent enough, while one made on the 13th is due.
        QTest::newRow("refreshed yesterday") << true << "2024-03-14" << "ref-1" << false;
        QTest::newRow("two days back") << true << "2024-03-13" << "ref-1" << true;
        QTest::newRow("never refreshed") << true << "" << "ref-1" << true;
        // The date is 14 days old and a user is stored, so a refresh would be due; the missing
        // token alone holds it back.
        QTest::newRow("no refresh token") << true << "2024-03-01" << "" << false;
    }

    void tokenRefreshAtStart() {
        QFETCH(bool, storedUser);
        QFETCH(QString, lastRefresh);
        QFETCH(QString, refreshToken);
        QFETCH(bool, sent);
        // The clock has to be fixed before start(), because start-up compares the stored date with
        // it.
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        if (storedUser)
            TestStores::logIn();
        // An empty cell leaves the store untouched instead of writing an empty string, so the row
        // tests a value that is truly missing.
        if (!lastRefresh.isEmpty())
            token_storage::setLastRefreshTokenTime(lastRefresh);
        if (!refreshToken.isEmpty())
            token_storage::setTokenInfo(QJsonObject{{"access_token", "acc-1"}, {"refresh_token", refreshToken}});

        start();
        // A fixed wait, since the rows that expect no request have no event to wait for. It also
        // gives the reply time to be stored before the checks below.
        QTest::qWait(300);
        QCOMPARE(responder_->count("/api/auth/token/refresh"), sent ? 1 : 0);
        if (sent) {
            // Taking the first request also demands that nothing was sent ahead of the refresh.
            // Its body is the bare refresh token as plain text, not JSON.
            const auto &request = responder_->requests.first();
            QCOMPARE(request.body, refreshToken.toUtf8());
            QCOMPARE(request.header("content-type"), QByteArray("text/plain"));
            QCOMPARE(token_storage::getToken(), QString("acc-new"));
            QCOMPARE(token_storage::getRefreshToken(), QString("ref-new"));
        }
        // With no stored date the default QDateTime is invalid and its date formats as an empty
        // string, which equals the empty lastRefresh of the rows that store none.
        const QString storedDate = token_storage::getLastRefreshTokenTime()
                                       .value_or(QDateTime())
                                       .date()
                                       .toString("yyyy-MM-dd");
        // A refresh moves the date to the fixed day: "two days back" goes from 2024-03-13 to
        // 2024-03-15. Rows that send nothing keep what they had.
        QCOMPARE(storedDate, sent ? QString("2024-03-15") : lastRefresh);
    }

    // A refused refresh brings up the login page but deletes nothing: the old tokens and the user
    // stay. No refresh date is written either, so the next start finds the state of the "never
    // refreshed" row and asks again.
    void aFailedRefreshKeepsTheStoredTokens() {
        // Replaces the reply that init() set for this route, so it has to come before start()
        // sends the refresh.
        responder_->replyEnvelopeFor("/api/auth/token/refresh", R"({"code":401,"message":"登录已过期"})");
        TestStores::logIn();
        token_storage::setTokenInfo(QJsonObject{{"access_token", "acc-1"}, {"refresh_token", "ref-1"}});
        start();
        QTRY_COMPARE(nav_->navigator().topRoute(), QString("/login"));
        QCOMPARE(token_storage::getToken(), QString("acc-1"));
        QVERIFY(!token_storage::getLastRefreshTokenTime());
        QVERIFY(userinfo_storage::isLogin());
    }

    void profileReloadAndLogout() {
        start();
        auto &users = Registry::find<UserInfoController>();
        // Made before the reload, so that the count of one covers every userChanged the reload
        // sends.
        QSignalSpy changed(&users, &UserInfoController::userChanged);
        waitForResult(users.refreshUserInfo());
        QCOMPARE(users.user().id, 3);
        QCOMPARE(users.user().nickname, QString("13800138000"));  // no nickname: the number
        QVERIFY(userinfo_storage::isLogin());
        QCOMPARE(changed.count(), 1);

        token_storage::setTokenInfo(QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}});
        token_storage::setLastRefreshTokenTime("2024-03-15");
        // Puts a page on top of home, so that the depth of 1 after the logout shows the stack was
        // taken back down.
        nav_->navigator().toNamed("/uc/info");
        // The backend's answer to the logout call, even a refusal, changes nothing on screen.
        responder_->replyEnvelopeFor("/api/auth/logout", R"({"code":401,"message":"请登录"})");
        // The checks that follow don't wait: logout() must have cleared the user, the tokens and
        // the date and returned to home by the time it returns, before any reply can count.
        users.logout();
        QVERIFY(!users.isLogin());
        QVERIFY(!userinfo_storage::isLogin());
        QCOMPARE(token_storage::getToken(), QString());
        QVERIFY(!token_storage::getLastRefreshTokenTime());
        QCOMPARE(nav_->navigator().depth(), 1);
        QCOMPARE(nav_->navigator().topRoute(), QString("/"));

        QTRY_COMPARE(responder_->count("/api/auth/logout"), 1);
        // The home screen sends its own requests meanwhile: find the logout among them.
        const auto sent = *std::find_if(responder_->requests.cbegin(), responder_->requests.cend(),
                                        [](const auto &r) { return r.target == "/api/auth/logout"; });
        QCOMPARE(sent.method, QByteArray("POST"));
        // The request still carries the old token although the store is already empty, so logout
        // has to take the token before it clears the store.
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer a"));
        QVERIFY(!sent.header("sign").isEmpty());
        // Leaves time for the 401 to arrive. A refused refresh leads to the login page, but this
        // refusal must cause neither a toast nor a change of route.
        QTest::qWait(200);
        QCOMPARE(Registry::find<Toast>().currentText(), QString());
        QCOMPARE(nav_->navigator().depth(), 1);
        QCOMPARE(nav_->navigator().topRoute(), QString("/"));
    }

    // Replies to a refresh and a profile reload that come after the logout store nothing.
    void logoutDropsTheRepliesStillOut() {
        TestStores::logIn();
        token_storage::setTokenInfo(QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}});
        // An old date together with a stored user and refresh token makes start-up send the
        // refresh this test needs.
        token_storage::setLastRefreshTokenTime("2024-03-01");
        start();
        auto &users = Registry::find<UserInfoController>();
        // The delay keeps both replies out until logout() has run; without it they could be stored
        // first and there would be nothing to drop.
        responder_->answerAfter(300);
        QTRY_COMPARE(responder_->count("/api/auth/token/refresh"), 1);  // the one start-up sends
        bool reloaded = false;
        // The coroutine takes its references as parameters because the lambda is a temporary:
        // captures would be gone once this statement ends, while the coroutine is still waiting.
        // The flag tells when the reload has finished, even though its reply is dropped.
        [](UserInfoController &users, bool &done) -> QCoro::Task<> {
            co_await users.refreshUserInfo();
            done = true;
        }(users, reloaded);
        QTRY_COMPARE(responder_->count("/api/usercenter/profile"), 1);
        users.logout();
        QTRY_VERIFY(reloaded);
        QTest::qWait(400);  // the refresh's answer too
        QVERIFY(!users.isLogin());
        QVERIFY(!userinfo_storage::isLogin());
        QCOMPARE(token_storage::getToken(), QString());
        QCOMPARE(token_storage::getRefreshToken(), QString());
        QVERIFY(!token_storage::getLastRefreshTokenTime());
    }

    void logoutNeedsNoAnswer() {
        start();
        // Comes after start() and before the logout, so the logout request is counted but gets no
        // answer. The local logout must be complete all the same, with no toast and home on top.
        responder_->stall();
        token_storage::setTokenInfo(QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}});
        Registry::find<UserInfoController>().logout();
        QCOMPARE(token_storage::getToken(), QString());
        QTRY_COMPARE(responder_->count("/api/auth/logout"), 1);
        QTest::qWait(300);
        QCOMPARE(Registry::find<Toast>().currentText(), QString());
        QCOMPARE(nav_->navigator().depth(), 1);
        QCOMPARE(nav_->navigator().topRoute(), QString("/"));
    }

    void smsCodeRequestAndCountdown() {
        start();
        SmsCode view("loginOrReg");
        view.show();
        auto *getCode = view.findChild<QPushButton *>("getCode");
        auto *code = view.findChild<QLineEdit *>("smsCode");
        QVERIFY(!code->isEnabled());
        QVERIFY(getCode->styleSheet().contains(QColor(Qt::gray).name()));  // grey while the number is empty

        // Pressing with no number only brings up the toast. The check on the request list below
        // covers everything sent since start(), not just code requests.
        QTest::mouseClick(getCode, Qt::LeftButton);
        QCOMPARE(Registry::find<Toast>().currentText(), QString("请输入手机号"));
        QTest::qWait(100);
        QCOMPARE(responder_->requests.size(), 0);

        QTest::keyClicks(view.findChild<QLineEdit *>("smsMobile"), "13800138000");
        QVERIFY(getCode->styleSheet().contains("#2196f3"));
        QTest::mouseClick(getCode, Qt::LeftButton);
        auto *ring = view.findChild<CountdownRing *>("countdownRing");
        // Waits because the countdown starts once the request has been accepted; a refused request
        // starts none.
        QTRY_VERIFY(ring->isVisible());
        QCOMPARE(ring->value(), 90);
        QVERIFY(code->isEnabled());
        QCOMPARE(responder_->requests.first().target, QByteArray("/api/system/sms/send?event=loginOrReg&telephone=13800138000"));
        QTRY_COMPARE_WITH_TIMEOUT(ring->value(), 89, 1500);

        // Shortens the tick so that the rest of the countdown fits the default wait: 89 ticks of 5
        // ms take about 445 ms instead of 89 seconds. At zero the button comes back in place of
        // the ring.
        view.state().setTickInterval(5);
        QTRY_VERIFY(getCode->isVisible());
        QCOMPARE(view.state().countdown(), 0);
    }

    void aRefusedCodeRequestStartsNoCountdown() {
        start();
        responder_->replyEnvelope(R"({"code":429,"message":"发送过于频繁，请稍后再试"})");
        // Set before the view is built: the view takes its number from the shared controller, so
        // nothing needs typing.
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        SmsCode view("loginOrReg");
        waitForSettled(view.state().processGetCode());
        QCOMPARE(Registry::find<Toast>().currentText(), QString("发送过于频繁，请稍后再试"));
        QCOMPARE(view.state().countdown(), 0);
        // A refusal doesn't lock the code field, so a code can still be entered.
        QVERIFY(view.findChild<QLineEdit *>("smsCode")->isEnabled());
    }

    void closingTheViewStopsTheCountdownButKeepsTheNumber() {
        start();
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        auto view = std::make_unique<SmsCode>("loginOrReg");
        waitForSettled(view->state().processGetCode());
        QCOMPARE(view->state().countdown(), 90);
        view.reset();  // the countdown goes with the view
        SmsCode again("loginOrReg");
        QCOMPARE(again.findChild<QLineEdit *>("smsMobile")->text(), QString("13800138000"));
        QVERIFY(again.findChild<QLineEdit *>("smsCode")->isEnabled());
        // Nothing of the closed view's countdown holds the new one back: it sends at once.
        waitForSettled(again.state().processGetCode());
        // One request from each view. The count is asked by path alone, although the recorded
        // target also carries the event and the number as a query.
        QCOMPARE(responder_->count("/api/system/sms/send"), 2);
        QCOMPARE(again.state().countdown(), 90);
    }

    void loginChecksFieldsAndAgreement() {
        start();
        nav_->navigator().toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav_->navigator().topPage());
        QVERIFY(page);
        auto *submit = page->findChild<QPushButton *>("loginSubmit");

        // SMS mode: a five-digit code.
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        Registry::find<SmsCodeController>().updateCode("12345");
        QTest::mouseClick(submit, Qt::LeftButton);
        saveScreenshot(window_.get(), "login-sms");
        QCOMPARE(page->findChild<QLabel *>("smsCodeError")->text(), QString("请输入6位长度的手机验证码"));

        // Valid fields, the agreement unticked: a toast and nothing sent.
        Registry::find<SmsCodeController>().updateCode("123456");
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(Registry::find<Toast>().currentText(), QString("请阅读并同意用户协议与隐私政策"));
        // The toast for the unticked agreement is set to last one second.
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 1.0);

        // Password mode: a number with 2 as its second digit, a password of spaces.
        QTest::mouseClick(page->findChild<QPushButton *>("switchLoginType"), Qt::LeftButton);
        // The button names the mode it would switch to, so in password mode it offers the SMS
        // code.
        QCOMPARE(page->findChild<QPushButton *>("switchLoginType")->text(), QString("使用手机验证码登录"));
        QTest::keyClicks(page->findChild<QLineEdit *>("loginMobile"), "12812345678");
        QTest::keyClicks(page->findChild<QLineEdit *>("loginPassword"), "   ");
        QTest::mouseClick(submit, Qt::LeftButton);
        saveScreenshot(window_.get(), "login-password");
        QCOMPARE(page->findChild<QLabel *>("loginMobileError")->text(), QString("请输入正确的手机号码"));
        QCOMPARE(page->findChild<QLabel *>("loginPasswordError")->text(), QString("请输入账号密码"));
        QTest::qWait(100);
        // None of the three presses of the submit button has sent a request, whichever check
        // stopped it.
        QCOMPARE(responder_->requests.size(), 0);

        // A message goes as soon as its field is mended, and stays gone through a redraw; the
        // field still wrong keeps its own. The SMS code's went when a valid code came.
        QVERIFY(page->findChild<QLabel *>("smsCodeError")->isHidden());
        // The field now holds three spaces and an x. One character that isn't a space is enough
        // for it to count as filled in.
        QTest::keyClicks(page->findChild<QLineEdit *>("loginPassword"), "x");
        QVERIFY(page->findChild<QLabel *>("loginPasswordError")->isHidden());
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QVERIFY(page->findChild<QLabel *>("loginPasswordError")->isHidden());
        QVERIFY(!page->findChild<QLabel *>("loginMobileError")->isHidden());
        auto *mobile = page->findChild<QLineEdit *>("loginMobile");
        // Selecting everything makes the typing replace the wrong number. After ten digits,
        // 1380013800, the message is still there; the eleventh makes 13800138000 and clears it.
        mobile->selectAll();
        QTest::keyClicks(mobile, "1380013800");
        QVERIFY(!page->findChild<QLabel *>("loginMobileError")->isHidden());
        QTest::keyClicks(mobile, "0");
        QVERIFY(page->findChild<QLabel *>("loginMobileError")->isHidden());
    }

    void agreementResultTicksTheBox() {
        start();
        Navigator &nav = nav_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        auto *box = page->findChild<QCheckBox *>("agreement");
        // Sends the label's signal directly, which spares the test from finding where the link is
        // drawn inside the text.
        Q_EMIT page->findChild<QLabel *>("userAgreementLink")->linkActivated("#");
        QCOMPARE(nav.topRoute(), QString("/user_agreement"));
        nav.back();  // the back arrow: no result
        QVERIFY(!box->isChecked());
        Q_EMIT page->findChild<QLabel *>("privacyLink")->linkActivated("#");
        QCOMPARE(nav.topRoute(), QString("/user_policy"));
        // Only a page closed with the result true ticks the box; the plain back() above left it
        // alone.
        nav.back(true);  // "确认"
        QVERIFY(box->isChecked());
        // The state is checked as well as the box, because the login works from the state:
        // aRejectedLoginKeepsTheScreen sets agreed there and never touches the box.
        QVERIFY(page->state().agreed);
    }

    void smsLoginStoresTokensAndCloses() {
        start();
        Navigator &nav = nav_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        Registry::find<SmsCodeController>().updateCode("654321");
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>("loginSubmit"), Qt::LeftButton);

        // The page under the login has an empty route name here, so an empty top route means that
        // the login page has closed. After a logout the top route is "/" instead.
        QTRY_COMPARE(nav.topRoute(), QString());
        QCOMPARE(token_storage::getToken(), QString("acc-new"));
        const auto &login = responder_->requests.first();
        QCOMPARE(login.target, QByteArray("/api/auth/web/login"));
        // Compared byte for byte, so the order of the members counts too. The method is "1" for a
        // login by SMS code and "0" for one by password.
        QCOMPARE(login.body, QByteArray(R"({"mobile":"13800138000","code":"654321","method":"1","platform":"Linux"})"));
        QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());

        // The next person to log in here finds neither the number nor the code.
        Registry::find<UserInfoController>().logout();
        // The number outlives a closed view, as closingTheViewStopsTheCountdownButKeepsTheNumber
        // shows, so it is the logout that has to empty the shared controller.
        nav.toNamed("/login");
        auto *again = qobject_cast<PhoneLogin *>(nav.topPage());
        QVERIFY(again && again != page);
        QCOMPARE(again->findChild<QLineEdit *>("smsMobile")->text(), QString());
        QCOMPARE(again->findChild<QLineEdit *>("smsCode")->text(), QString());
    }

    void passwordLoginSendsItsMembersInOrder() {
        start();
        Navigator &nav = nav_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        QTest::mouseClick(page->findChild<QPushButton *>("switchLoginType"), Qt::LeftButton);
        QTest::keyClicks(page->findChild<QLineEdit *>("loginMobile"), "13800138000");
        // The quote has to be escaped in the JSON body and the space kept, which shows that the
        // password arrives unchanged.
        QTest::keyClicks(page->findChild<QLineEdit *>("loginPassword"), "pa\"ss word");
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>("loginSubmit"), Qt::LeftButton);
        QTRY_COMPARE(nav.topRoute(), QString());
        QCOMPARE(responder_->requests.first().target, QByteArray("/api/auth/login"));
        // The members must come as mobile, method, password, platform. A QJsonObject would sort
        // its keys and write method before mobile, so it can't produce this body.
        QCOMPARE(responder_->requests.first().body,
                 QByteArray("{\"mobile\":\"13800138000\",\"method\":\"0\",\"password\":\"pa\\\"ss word\","
                            "\"platform\":\"Linux\"}"));
    }

    // The code is spent once sent: a login the backend accepts is kept though its screen closed,
    // and a second press while it is out sends nothing more.
    void anAcceptedLoginOutlivesItsScreen() {
        start();
        // Holds the answer back long enough for the second press and for the page to close while
        // the login is still out.
        responder_->answerAfter(300);
        Navigator &nav = nav_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        Registry::find<SmsCodeController>().updateCode("123456");
        page->findChild<QCheckBox *>("agreement")->setChecked(true);
        auto *submit = page->findChild<QPushButton *>("loginSubmit");
        QTest::mouseClick(submit, Qt::LeftButton);
        QTest::mouseClick(submit, Qt::LeftButton);
        // Waits until the request has gone out before leaving the page, so that it is the answer,
        // not the sending, that comes after the close.
        QTRY_COMPARE(responder_->count("/api/auth/web/login"), 1);
        nav.back();
        QTRY_COMPARE(token_storage::getToken(), QString("acc-new"));
        QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());
        // Counted again at the end, because the first check could have passed before a second
        // request arrived.
        QCOMPARE(responder_->count("/api/auth/web/login"), 1);
    }

    void aRejectedLoginKeepsTheScreen() {
        start();
        responder_->replyEnvelopeFor("/api/auth/web/login", R"({"code":400,"message":"验证码错误"})");
        Navigator &nav = nav_->navigator();
        nav.toNamed("/login");
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        Registry::find<SmsCodeController>().updateMobile("13800138000");
        Registry::find<SmsCodeController>().updateCode("000000");
        page->state().agreed = true;
        // Calls the login on the state without the button and waits for it to finish. With true it
        // uses the SMS route, the one given the refusal above.
        waitForSettled(page->state().doLogin(true));
        QCOMPARE(Registry::find<Toast>().currentText(), QString("验证码错误"));
        QCOMPARE(nav.topRoute(), QString("/login"));
        QCOMPARE(token_storage::getToken(), QString());
    }

private:
    // Start-up's last steps: the controllers, then the root application.
    void start() {
        initControllers();
        nav_ = std::make_unique<TestNavigator>(window_.get());
    }

    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<TestResponder> responder_;
    // Null until start() has run, so a test must call start() before it uses the navigator. The
    // other three are made by init().
    std::unique_ptr<TestNavigator> nav_;
};

// Widgets need a full QApplication, which this macro creates; the guiless one would not do here.
QTEST_MAIN(TestLogin)
#include "test_login.moc"

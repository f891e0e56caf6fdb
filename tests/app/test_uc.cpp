#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "components/sms_code.h"
#include "components/sms_code_state.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "demo_login.h"
#include "navigator.h"
#include "pages/home.h"
#include "pages/nav_row.h"
#include "pages/uc/avatar.h"
#include "pages/uc/avatar_change.h"
#include "pages/uc/edit_mobile.h"
#include "pages/uc/edit_nickname.h"
#include "pages/uc/edit_pwd.h"
#include "pages/uc/owner_proof.h"
#include "pages/uc/owner_proof_state.h"
#include "pages/uc/user_center.h"
#include "pages/uc/user_info.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_responder.h"
#include "test_server.h"
#include "widgets/confirm_dialog.h"
#include "widgets/side_drawer.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(UserInfo)

namespace {

const QByteArray profileEnvelope = R"({"code":200,"data":{"id":7,"telephone":"13800138000","nickname":"小岚"}})";

UserInfo user(qint64 id, std::optional<bool> staff = std::nullopt) {
    UserInfo info;
    info.id = id;
    info.telephone = u"13800138000"_s;
    info.nickname = u"小岚"_s;
    info.isStaff = staff;
    return info;
}

QStringList rowTitles(const QWidget *page) {
    QStringList titles;
    for (const NavRow *row : page->findChildren<NavRow *>())
        titles << row->findChild<QLabel *>(u"navRowTitle"_s)->text();
    return titles;
}

const QStringList alwaysShown = {u"投资知识"_s, u"用户协议"_s, u"隐私政策"_s, u"关于"_s, u"交流反馈"_s, u"功能介绍"_s};

// Types each character as a key press would, including those outside Latin-1.
void type(QWidget *field, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QPushButton *saveButton(const QWidget *page) { return page->findChild<QPushButton *>(u"editSave"_s); }

QString fieldError(const QWidget *page, const QString &field) {
    const auto *label = page->findChild<QLabel *>(field + u"Error"_s);
    return label->isVisible() ? label->text() : QString();
}

QByteArray png(const QSize &size, const QColor &colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The demo user's number, as logInDemoUser logs it in.
const QString demoNumber = u"13800000001"_s;

// Logs the demo user in on `server` eleven minutes ago by its clock, then starts it again with the
// clock right: a login that must prove its owner before a password or number change. The app
// holds the login's tokens and calls the server.
void logInDemoUserLongAgo(TestServer &server) {
    constexpr std::chrono::seconds age{11 * 60};
    server.restart({"--dev-clock-offset", std::to_string(-age.count())});
    ApiClient api(server.port());
    api.setClockSkew(-age);
    const nlohmann::json tokens = api.loginBySms(server.dataDir(), demoNumber.toStdString());
    server.restart();
    token_storage::setTokenInfo(QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object());
    Registry::find<HttpService>().init(QString::fromStdString(server.process().baseUrl()) + u"/api"_s);
}

// Waits until the page's proof state has the server's answer; true when proof is needed.
bool proofNeeded(OwnerProofState &state) {
    QSignalSpy answered(&state, &OwnerProofState::changed);
    if (!answered.wait())
        qFatal("no answer to the owner proof question");
    return state.needed();
}

// Goes through the proof step of `page` with the code the server sent to the demo user's number.
void proveOwner(QWidget &page, const std::filesystem::path &dataDir) {
    auto *view = page.findChild<OwnerProofView *>();
    QVERIFY(view->isVisible());
    QTest::mouseClick(view->findChild<QPushButton *>(u"getCode"_s), Qt::LeftButton);
    QTRY_VERIFY(view->smsCode().state().countdown() > 0);
    const std::optional<std::string> code = latestSmsCode(dataDir, demoNumber.toStdString());
    QVERIFY(code);
    QTest::keyClicks(view->findChild<QLineEdit *>(u"smsCode"_s), QString::fromStdString(*code));
    QTest::mouseClick(view->findChild<QPushButton *>(u"ownerVerify"_s), Qt::LeftButton);
    QTRY_VERIFY(!view->isVisible());
}

}  // namespace

class TestUc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        responder_ = std::make_unique<TestResponder>();
        responder_->replyEnvelopeFor("/api/usercenter/profile", profileEnvelope);
        Registry::put(std::make_unique<HttpService>()).init(responder_->baseUrl());
        initControllers();
        nav_ = std::make_unique<TestNavigator>(window_.get());
        window_->show();
    }

    void cleanup() {
        Avatar::setImageHostForTesting({});
        if (const ImageChooser *chooser = Registry::tryFind<ImageChooser>())
            Registry::remove(*chooser);
        nav_.reset();
        window_.reset();
        responder_.reset();
        stores_.reset();
    }

    void rowsFollowTheUser_data() {
        QTest::addColumn<UserInfo>("shown");
        QTest::addColumn<QStringList>("extraRows");
        QTest::newRow("visitor") << UserInfo() << QStringList();
        QTest::newRow("user") << user(7) << QStringList{u"退出登录"_s};
        QTest::newRow("staff, not the administrator") << user(3, true) << QStringList{u"退出登录"_s};
        QTest::newRow("id 1, not staff") << user(1, false) << QStringList{u"退出登录"_s};
        QTest::newRow("administrator") << user(1, true) << QStringList{u"管理面板"_s, u"退出登录"_s};
    }

    // The user centre follows the user as it changes: it is built for a visitor first.
    void rowsFollowTheUser() {
        QFETCH(UserInfo, shown);
        QFETCH(QStringList, extraRows);
        auto &users = Registry::find<UserInfoController>();
        UserCenterPage page(users);
        users.setUser(shown);
        const bool loggedIn = shown.isLogin();
        QCOMPARE(rowTitles(&page), (loggedIn ? QStringList() : QStringList{u"去登录"_s}) + alwaysShown + extraRows);
        QCOMPARE(page.findChild<Avatar *>() != nullptr, loggedIn);
        if (loggedIn)
            QCOMPARE(page.findChild<QLabel *>(u"ucNickname"_s)->text(), u"小岚"_s);
    }

    // The avatar starts the avatar change; the rest of the head opens the profile.
    void theHeadSplitsItsTaps() {
        TestStores::logIn(7);
        int chooserCalls = 0;
        Registry::put(std::make_unique<ImageChooser>(ImageChooser{[&](QWidget *) {
            ++chooserCalls;
            return QString();  // the user chose nothing
        }}));
        auto &users = Registry::find<UserInfoController>();
        users.setUser(user(7));
        auto *page = new UserCenterPage(users);
        nav_->navigator().push(page);
        QSignalSpy leaving(page, &UserCenterPage::leaving);
        QTest::mouseClick(page->findChild<Avatar *>(), Qt::LeftButton);
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(nav_->navigator().depth(), 2);
        QTest::mouseClick(page->findChild<QLabel *>(u"ucNickname"_s), Qt::LeftButton);
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(nav_->navigator().topRoute(), u"/uc/info"_s);
        QCOMPARE(leaving.count(), 1);
    }

    // Logging out from the user centre at "/uc", over the profile page, leaves one fresh home
    // screen whose drawer offers the login.
    void confirmedLogoutLeavesOneHomeScreen() {
        TestStores::logIn(7);
        auto &users = Registry::find<UserInfoController>();
        users.setUser(user(7));
        Navigator &nav = nav_->navigator();
        nav.toNamed(u"/uc/info"_s);
        nav.toNamed(u"/uc"_s);
        QCOMPARE(nav.depth(), 3);
        const auto rows = nav.topPage()->findChildren<NavRow *>();
        QTest::mouseClick(rows.last(), Qt::LeftButton);
        auto *dialog = window_->findChild<ConfirmDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel *>() != nullptr);
        const auto texts = [&] {
            QStringList all;
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                all << label->text();
            return all;
        }();
        QVERIFY(texts.contains(u"提示"_s) && texts.contains(u"是否确认退出?"_s));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);

        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.topRoute(), u"/"_s);
        QVERIFY(!users.isLogin());
        QTRY_VERIFY(!window_->findChild<ConfirmDialog *>());
        auto *home = qobject_cast<HomePage *>(nav.topPage());
        QVERIFY(home);
        QCOMPARE(rowTitles(&home->drawer()), QStringList{u"去登录"_s} + alwaysShown);
    }

    void nicknameIsCheckedBeforeItIsSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"请输入昵称"_s;
        QTest::newRow("spaces") << u"   "_s << u"请输入昵称"_s;
    }

    void nicknameIsCheckedBeforeItIsSent() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        EditNickNamePage &page = open<EditNickNamePage>();
        auto *field = page.findChild<QLineEdit *>(u"nickname"_s);
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QCOMPARE(fieldError(&page, u"nickname"_s), message);
        QTest::qWait(200);
        QCOMPARE(responder_->count("/api/usercenter/update/info"), 0);
        QCOMPARE(nav_->navigator().topPage(), &page);
    }

    // Characters as the user sees them: twenty CJK or astral characters are fine, a 21st is not.
    void nicknameLengthCountsCharacters() {
        QCOMPARE(validateNickname(QString(20, QChar(u'岚'))), QString());
        QCOMPARE(validateNickname(QString(21, QChar(u'岚'))), u"昵称长度不能超过20"_s);
        QCOMPARE(validateNickname(QString::fromUcs4(std::u32string(20, U'😀').c_str())), QString());
    }

    void passwordsAreCheckedBeforeTheyAreSent_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstMessage");
        QTest::addColumn<QString>("secondMessage");
        QTest::newRow("different") << u"secret123"_s << u"secret124"_s << QString() << u"两次密码不一致"_s;
        QTest::newRow("both blank") << u" "_s << QString() << u"请输入密码"_s << u"请输入确认密码"_s;
        QTest::newRow("first blank") << QString() << u"secret123"_s << u"请输入密码"_s << u"两次密码不一致"_s;
    }

    void passwordsAreCheckedBeforeTheyAreSent() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstMessage);
        QFETCH(QString, secondMessage);
        EditPwdPage &page = open<EditPwdPage>();
        QTest::keyClicks(page.findChild<QLineEdit *>(u"password"_s), first);
        QTest::keyClicks(page.findChild<QLineEdit *>(u"passwordTwo"_s), second);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QCOMPARE(fieldError(&page, u"password"_s), firstMessage);
        QCOMPARE(fieldError(&page, u"passwordTwo"_s), secondMessage);
        QTest::qWait(200);
        QCOMPARE(responder_->count("/api/usercenter/reset/password"), 0);
        QCOMPARE(nav_->navigator().topPage(), &page);
    }

    void passwordBeyondThirtyCharacters() {
        const QString long31(31, u'a');
        QCOMPARE(validatePasswords(long31, long31).password, u"密码长度不能超过30"_s);
        QCOMPARE(validatePasswords(long31, long31).confirmation, u"确认密码长度不能超过30"_s);
    }

    // "保存" cannot be pressed until a code was requested for the number and one was typed;
    // then it sends the number and the code and closes the page.
    void mobileSaveWaitsForACode() {
        auto &sms = Registry::find<SmsCodeController>();
        sms.setCodeRequested(true);  // left over from the login screen
        Registry::find<UserInfoController>().setUser(user(7));
        EditMobilePage &page = open<EditMobilePage>();
        QCOMPARE(sms.mobile(), u"13800138000"_s);
        QVERIFY(!sms.codeRequested());
        QPushButton *save = saveButton(&page);
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        auto *code = page.smsCode().findChild<QLineEdit *>(u"smsCode"_s);
        QVERIFY(!code->isEnabled());

        QTest::mouseClick(page.smsCode().findChild<QPushButton *>(u"getCode"_s), Qt::LeftButton);
        QTRY_VERIFY(page.smsCode().state().countdown() > 0);
        QCOMPARE(responder_->count("/api/system/sms/send"), 1);
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(code, u"123456"_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(responder_->count("/api/usercenter/update/mobile"), 0);

        QPointer<QWidget> closing = &page;
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(closing.isNull());
        const auto sent = responder_->requestsTo("/api/usercenter/update/mobile");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, R"({"mobile":"13800138000","code":"123456"})"_ba);
        QTRY_COMPARE(responder_->count("/api/usercenter/profile"), 1);
    }

    // The page closes while its save is out: neither the closing of a page nor the profile reload
    // follows when the answer comes.
    // A second tap on "保存" while the save is out sends nothing: each save that succeeds closes
    // its page, and a second would close the profile page below it too.
    void aSecondTapWhileSavingSendsNothing() {
        TestStores::logIn(7);
        responder_->answerAfter(300);
        nav_->navigator().toNamed(u"/uc/info"_s);
        EditNickNamePage &page = open<EditNickNamePage>();
        const int depth = nav_->navigator().depth();
        type(page.findChild<QLineEdit *>(u"nickname"_s), u"新名字"_s);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_COMPARE(nav_->navigator().depth(), depth - 1);
        QTest::qWait(600);  // a second reply, were there one, has come by now
        QCOMPARE(responder_->count("/api/usercenter/update/info"), 1);
        QCOMPARE(nav_->navigator().depth(), depth - 1);
        QCOMPARE(nav_->navigator().topRoute(), u"/uc/info"_s);
    }

    void closingWhileSavingDropsTheReply() {
        TestStores::logIn(7);
        responder_->answerAfter(300);
        EditNickNamePage &page = open<EditNickNamePage>();
        QPointer<QWidget> closing = &page;
        type(page.findChild<QLineEdit *>(u"nickname"_s), u"新名字"_s);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_COMPARE(responder_->count("/api/usercenter/update/info"), 1);
        const QByteArray log = capturedStdout([&] {
            nav_->navigator().toNamed(u"/uc/info"_s);  // a page the late reply must not close
            nav_->navigator().push(new QWidget);
            QCOMPARE(nav_->navigator().depth(), 4);
            nav_->navigator().back();
            nav_->navigator().back();
            nav_->navigator().back();
            QTRY_VERIFY(closing.isNull());
            nav_->navigator().toNamed(u"/uc/info"_s);
            QTest::qWait(600);
        });
        QCOMPARE(nav_->navigator().depth(), 2);
        QCOMPARE(nav_->navigator().topRoute(), u"/uc/info"_s);
        QCOMPARE(responder_->count("/api/usercenter/profile"), 0);
        QVERIFY2(log.contains("late reply dropped: EditNickNamePage") ||
                     log.contains("/usercenter/update/info aborted: its screen closed"),
                 log.constData());
    }

    // A picture from the image host covers the avatar and is clipped to its circle.
    void avatarCoversItsCircle() {
        responder_->reply(200, png(QSize(40, 20), Qt::red), "image/png");
        Avatar::setImageHostForTesting(responder_->baseUrl().chopped(4));  // without "/api"
        Avatar avatar(u"/media/a.png"_s, 60, 60);
        QSignalSpy loaded(&avatar, &Avatar::loaded);
        QVERIFY(loaded.wait());
        QCOMPARE(responder_->requests.last().target, "/media/a.png"_ba);
        const QImage shown = avatar.grab().toImage();
        QCOMPARE(shown.pixelColor(30, 3), QColor(Qt::red));   // the top of the circle: covered
        QCOMPARE(shown.pixelColor(30, 30), QColor(Qt::red));
        QVERIFY(shown.pixelColor(1, 1) != QColor(Qt::red));  // outside the circle

        Avatar fallback(QString(), 60, 60);
        QVERIFY(!fallback.image().isNull());
    }

    // The demo user renames itself on the real server, with a name of the longest length; the
    // profile page shows the new name once the reload has come.
    void nicknameSavedOnTheServer() {
        TestServices services;
        const ApiClient api = logInDemoUser(services);
        auto &users = Registry::find<UserInfoController>();
        waitForResult(users.refreshUserInfo());
        nav_->navigator().toNamed(u"/uc/info"_s);
        auto *info = qobject_cast<UserInfoPage *>(nav_->navigator().topPage());
        QVERIFY(info);
        saveScreenshot(window_.get(), u"uc_info"_s);
        QTest::mouseClick(info->findChildren<QWidget *>(u"profileRow"_s).first(), Qt::LeftButton);
        auto *page = qobject_cast<EditNickNamePage *>(nav_->navigator().topPage());
        QVERIFY(page);
        auto *field = page->findChild<QLineEdit *>(u"nickname"_s);
        QCOMPARE(field->text(), users.user().nickname);
        QCOMPARE(field->cursorPosition(), field->text().size());
        field->clear();
        const QString name = u"岚溪理财的长期投资者们一起走得更远一点吧"_s;
        QCOMPARE(name.size(), 20);
        type(field, name + u"啊"_s);
        QCOMPARE(field->text(), name);  // the 21st is not taken
        QTest::mouseClick(saveButton(page), Qt::LeftButton);

        QTRY_COMPARE(nav_->navigator().topPage(), info);
        QTRY_COMPARE(users.user().nickname, name);
        const auto rowValue = [&] {
            return info->findChildren<QWidget *>(u"profileRow"_s).first()->findChild<QLabel *>(u"profileValue"_s)->text();
        };
        QTRY_COMPARE(rowValue(), name);
        QCOMPARE(QString::fromStdString(api.get("/usercenter/profile").at("data").at("nickname").get<std::string>()), name);
    }

    // A password the server refuses keeps the page open as typed; one it takes closes it, keeps
    // this login, and logs in from then on.
    void passwordSavedOnTheServer() {
        TestServices services;
        ApiClient api = logInDemoUser(services);
        const QString token = token_storage::getToken();
        Registry::find<UserInfoController>().setUser(user(1));
        EditPwdPage &page = open<EditPwdPage>();
        auto *first = page.findChild<QLineEdit *>(u"password"_s);
        auto *second = page.findChild<QLineEdit *>(u"passwordTwo"_s);
        QVERIFY(first->isVisible());  // a fresh login: the fields at once, and no proof step after the answer
        QVERIFY(!proofNeeded(page.ownerProof()));
        QVERIFY(first->isVisible() && !page.findChild<OwnerProofView *>()->isVisible());
        QTest::keyClicks(first, u"short"_s);
        QTest::keyClicks(second, u"short"_s);
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_COMPARE(Registry::find<Toast>().currentText(), u"密码长度应为8到30个字符"_s);
        QCOMPARE(nav_->navigator().topPage(), &page);
        QCOMPARE(first->text(), u"short"_s);

        for (QLineEdit *field : {first, second}) {
            field->clear();
            QTest::keyClicks(field, u"lanxi-2026-pass"_s);
        }
        QPointer<QWidget> closing = &page;
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(token_storage::getToken(), token);
        const nlohmann::json login = api.post(
            "/auth/login", {{"mobile", "13800000001"}, {"method", "0"}, {"password", "lanxi-2026-pass"}, {"platform", "macOS"}});
        QCOMPARE(login.at("code").get<int>(), 200);
    }

    // The demo user moves to a new number with a code the server sent for "changeMobile"; the
    // profile follows once the reload has come.
    void mobileChangedOnTheServer() {
        TestServices services;
        const ApiClient api = logInDemoUser(services);
        auto &users = Registry::find<UserInfoController>();
        waitForResult(users.refreshUserInfo());
        EditMobilePage &page = open<EditMobilePage>();
        QVERIFY(!proofNeeded(page.ownerProof()));
        QVERIFY(page.smsCode().isVisible() && !page.findChild<OwnerProofView *>()->isVisible());
        auto *mobile = page.smsCode().findChild<QLineEdit *>(u"smsMobile"_s);
        QCOMPARE(mobile->text(), u"13800000001"_s);
        QVERIFY(!mobile->isReadOnly());
        mobile->clear();
        changeNumberTo13912340000(page, *mobile, services.dataDir());
        QTRY_COMPARE(users.user().telephone, u"13912340000"_s);
        QCOMPARE(api.get("/usercenter/profile").at("data").at("telephone").get<std::string>(), "13912340000");
    }

    // A login older than ten minutes proves its owner first: the code view with the current number,
    // read-only, and "验证"; then the password fields as ever, whose save the server takes.
    void agedLoginChangesThePasswordAfterTheProof() {
        TestServer server;
        logInDemoUserLongAgo(server);
        waitForResult(Registry::find<UserInfoController>().refreshUserInfo());
        EditPwdPage &page = open<EditPwdPage>();
        QVERIFY(proofNeeded(page.ownerProof()));
        auto *first = page.findChild<QLineEdit *>(u"password"_s);
        auto *view = page.findChild<OwnerProofView *>();
        QVERIFY(!first->isVisible() && !saveButton(&page)->isVisible());
        auto *mobile = view->findChild<QLineEdit *>(u"smsMobile"_s);
        QCOMPARE(mobile->text(), demoNumber);
        QVERIFY(mobile->isReadOnly());
        QCOMPARE(view->findChild<QPushButton *>(u"ownerVerify"_s)->text(), u"验证"_s);
        QTest::qWait(100);
        saveScreenshot(window_.get(), u"uc_verify_owner"_s);

        proveOwner(page, server.dataDir());
        QVERIFY(first->isVisible() && saveButton(&page)->isVisible());
        for (const QString &name : {u"password"_s, u"passwordTwo"_s})
            QTest::keyClicks(page.findChild<QLineEdit *>(name), u"lanxi-2026-pass"_s);
        QPointer<QWidget> closing = &page;
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_VERIFY(closing.isNull());
        ApiClient api(server.port());
        const nlohmann::json login = api.post(
            "/auth/login", {{"mobile", demoNumber.toStdString()}, {"method", "0"}, {"password", "lanxi-2026-pass"}, {"platform", "macOS"}});
        QCOMPARE(login.at("code").get<int>(), 200);
    }

    // On the number page the one SMS code input serves the proof, then starts over for the new
    // number.
    void agedLoginChangesTheNumberAfterTheProof() {
        TestServer server;
        logInDemoUserLongAgo(server);
        auto &users = Registry::find<UserInfoController>();
        waitForResult(users.refreshUserInfo());
        EditMobilePage &page = open<EditMobilePage>();
        QVERIFY(proofNeeded(page.ownerProof()));
        QVERIFY(!page.smsCode().isVisible() && !saveButton(&page)->isVisible());
        proveOwner(page, server.dataDir());

        auto &sms = Registry::find<SmsCodeController>();
        QCOMPARE(sms.mobile(), QString());
        QCOMPARE(sms.code(), QString());
        QVERIFY(!sms.codeRequested());
        QVERIFY(page.smsCode().isVisible() && saveButton(&page)->isVisible() && !saveButton(&page)->isEnabled());
        auto *mobile = page.smsCode().findChild<QLineEdit *>(u"smsMobile"_s);
        QCOMPARE(mobile->text(), QString());
        QVERIFY(!mobile->isReadOnly());
        changeNumberTo13912340000(page, *mobile, server.dataDir());
        QTRY_COMPARE(users.user().telephone, u"13912340000"_s);
    }

    // Pictures of the user centre in the home drawer, for the demo user and for a visitor.
    void userCentrePictures() {
        TestServices services;
        logInDemoUser(services);
        auto &users = Registry::find<UserInfoController>();
        nav_->navigator().offAllNamed(u"/"_s);
        auto *home = qobject_cast<HomePage *>(nav_->navigator().topPage());
        home->drawer().open();
        QTest::qWait(100);
        saveScreenshot(window_.get(), u"uc_center_visitor"_s);
        waitForResult(users.refreshUserInfo());
        QVERIFY(users.isLogin());
        auto *nickname = home->drawer().findChild<QLabel *>(u"ucNickname"_s);
        QCOMPARE(nickname->text(), users.user().nickname);
        QTRY_VERIFY(nickname->isVisible());
        QTest::qWait(100);
        saveScreenshot(window_.get(), u"uc_center"_s);
    }

private:
    // Types the new number into `mobile`, asks its code, enters it and saves: the page closes.
    static void changeNumberTo13912340000(EditMobilePage &page, QLineEdit &mobile, const std::filesystem::path &dataDir) {
        QTest::keyClicks(&mobile, u"13912340000"_s);
        QTest::mouseClick(page.smsCode().findChild<QPushButton *>(u"getCode"_s), Qt::LeftButton);
        QTRY_VERIFY(page.smsCode().state().countdown() > 0);
        const std::optional<std::string> code = latestSmsCode(dataDir, "13912340000");
        QVERIFY(code);
        QTest::keyClicks(page.smsCode().findChild<QLineEdit *>(u"smsCode"_s), QString::fromStdString(*code));
        QPointer<QWidget> closing = &page;
        QTest::mouseClick(saveButton(&page), Qt::LeftButton);
        QTRY_VERIFY(closing.isNull());
    }

    template <typename Page>
    Page &open() {
        auto *page = new Page;
        nav_->navigator().push(page);
        return *page;
    }

    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<TestNavigator> nav_;
};

QTEST_MAIN(TestUc)
#include "test_uc.moc"

/*
 * Checks how the tokens, the user record and the last refresh time are kept, read back and dropped
 * when no credential store is there to hold the login. Each test that needs stores makes its own
 * TestStores, and the functions of token_storage and userinfo_storage then work on those. Calling
 * reopen plays the next start of the app. The helpers writeFile and fileContents go to the store
 * file directly, past the stores, so a file written by a test counts only after a reopen.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include "app_test_support.h"
#include "registry.h"
#include "repository/credential_store.h"
#include "repository/kv_store.h"
#include "repository/token_storage.h"
#include "repository/userinfo_storage.h"

namespace {

// A file that cannot be opened, broken JSON and JSON that is not an object all give an empty
// object, the same as a file that holds "{}".
QJsonObject fileContents(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Replaces the whole content, since WriteOnly truncates. The file is closed when the function
// returns, so the bytes are there for the reopen that follows.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Serves both as the argument of setTokenInfo and as the "login" member of a written file, so both
// ways in are checked against the same values.
const QJsonObject tokens{{QStringLiteral("access_token"), QStringLiteral("acc-1")},
                         {QStringLiteral("refresh_token"), QStringLiteral("ref-1")},
                         {QStringLiteral("expires_in"), 604800}};

}  // namespace

class TestStoresCase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsWhenNothingIsStored() {
        TestStores stores;
        QCOMPARE(token_storage::getToken(), QString());
        QCOMPARE(token_storage::getRefreshToken(), QString());
        // A time that was never set is an empty optional, not an invalid date.
        QVERIFY(!token_storage::getLastRefreshTokenTime().has_value());
        QCOMPARE(userinfo_storage::getUserInfo(), UserInfo());
        QVERIFY(!userinfo_storage::isLogin());
    }

    void roundTripWithinARun() {
        TestStores stores;
        const QJsonObject profile{{QStringLiteral("id"), 42},
                                  {QStringLiteral("telephone"), QStringLiteral("13900001111")},
                                  {QStringLiteral("nickname"), QStringLiteral("小岚")},
                                  {QStringLiteral("avatar"), QStringLiteral("/media/a.png")},
                                  {QStringLiteral("is_active"), true},
                                  {QStringLiteral("is_staff"), true}};
        userinfo_storage::setUserInfo(profile);
        token_storage::setTokenInfo(tokens);
        token_storage::setLastRefreshTokenTime(QStringLiteral("2024-03-05"));
        // Has to follow the call with real tokens: the checks below would fail if null cleared
        // them.
        token_storage::setTokenInfo(QJsonValue::Null);  // a null reply leaves the tokens alone

        QCOMPARE(token_storage::getToken(), QStringLiteral("acc-1"));
        QCOMPARE(token_storage::getRefreshToken(), QStringLiteral("ref-1"));

        // The tests have no credential store, so what a next start keeps is checked in test_keyring.
        const UserInfo user = userinfo_storage::getUserInfo();
        QCOMPARE(user.id, 42);
        QCOMPARE(user.nickname, QStringLiteral("小岚"));
        QCOMPARE(user.avatar, QStringLiteral("/media/a.png"));
        // Compared as an optional, so a flag that got lost on the way would not pass as false.
        QCOMPARE(user.isStaff, std::optional<bool>(true));
        QVERIFY(userinfo_storage::isLogin());
        // A date without a time reads back as the start of that day in local time: "2024-03-05"
        // becomes 5 March 2024, 00:00.
        QCOMPARE(*token_storage::getLastRefreshTokenTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    }

    void userInfoFromProfile_data() {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("staff");
        const auto tel = QStringLiteral("13900001111");
        // With no nickname in the profile, the telephone takes its place, so the expected nickname
        // is 13900001111.
        QTest::newRow("no nickname: the telephone") << QJsonObject{{"id", 5}, {"telephone", tel}} << qint64(5) << tel
                                                    << QString() << false;
        // Null has to act like a missing member: the nickname falls back to the telephone, the
        // avatar stays empty and staff counts as false.
        QTest::newRow("null members") << QJsonObject{{"id", 5}, {"telephone", tel}, {"nickname", QJsonValue::Null},
                                                     {"avatar", QJsonValue::Null}, {"is_staff", QJsonValue::Null}}
                                      << qint64(5) << tel << QString() << false;
        // The id must be a JSON number. With "5" as text the whole record is refused, so even the
        // valid telephone does not show up as a nickname.
        QTest::newRow("id as text: not a user") << QJsonObject{{"id", "5"}, {"telephone", tel}} << qint64(0)
                                                << QString() << QString() << false;
        // Refused as a whole as well: the id comes out as 0 although the profile says 5.
        QTest::newRow("no telephone: not a user") << QJsonObject{{"id", 5}} << qint64(0) << QString() << QString()
                                                  << false;
    }

    void userInfoFromProfile() {
        QFETCH(QJsonObject, profile);
        QFETCH(qint64, id);
        QFETCH(QString, nickname);
        QFETCH(QString, avatar);
        QFETCH(bool, staff);
        const UserInfo user = UserInfo::fromJson(profile);
        QCOMPARE(user.id, id);
        QCOMPARE(user.nickname, nickname);
        QCOMPARE(user.avatar, avatar);
        // An absent flag and an explicit false are the same here.
        QCOMPARE(user.isStaff.value_or(false), staff);
    }

    void cleanRemovesTheThreeKeys() {
        TestStores stores;
        TestStores::logIn();
        // Together with logIn and the refresh time, this fills all three keys: "login",
        // "user_info" and "last_refresh_token_time".
        token_storage::setTokenInfo(tokens);
        token_storage::setLastRefreshTokenTime(QStringLiteral("2024-03-05"));
        userinfo_storage::clean();
        QVERIFY(!userinfo_storage::isLogin());
        QCOMPARE(token_storage::getToken(), QString());
        // Asks the credential store itself, since an empty token from getToken does not prove that
        // the entry is gone.
        QVERIFY(!Registry::find<CredentialStore>().read(QStringLiteral("login")));
        const QJsonObject saved = fileContents(stores.storeFile());
        QVERIFY(!saved.contains(QStringLiteral("user_info")));
        QVERIFY(!saved.contains(QStringLiteral("last_refresh_token_time")));
        // Nothing may come back at the next start either.
        stores.reopen();
        QVERIFY(!userinfo_storage::isLogin());
    }

    // The file copy is the only one that outlives this run until a credential store confirms
    // the move (test_keyring), so without one it stays.
    void loginLeftInTheKeyValueStoreIsServedAndKeptUntilTheMoveIsConfirmed() {
        TestStores stores;
        writeFile(stores.storeFile(), QJsonDocument(QJsonObject{{QStringLiteral("login"), tokens}}).toJson());
        // The stores were already open when the file was written, so they have to be opened again
        // to see it.
        stores.reopen();
        QCOMPARE(token_storage::getToken(), QStringLiteral("acc-1"));
        QCOMPARE(token_storage::getRefreshToken(), QStringLiteral("ref-1"));
        // Reading the tokens must not have removed or changed them in the file.
        QCOMPARE(fileContents(stores.storeFile()).value(QStringLiteral("login")).toObject(), tokens);
    }

    void corruptFileStartsLoggedOutAndIsKeptAside() {
        TestStores stores;
        // The text breaks off inside a key, so the file does not parse at all, and the id 4 that
        // can still be read in it must not count as a login.
        writeFile(stores.storeFile(), "{\"user_info\": {\"id\": 4, \"tele");
        stores.reopen();
        QVERIFY(!userinfo_storage::isLogin());
        // The broken file stays in the same directory under a longer name. Exactly one is
        // expected, as only one bad file was opened.
        const QStringList aside = QFileInfo(stores.storeFile()).dir().entryList({QStringLiteral("store.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        // The store works again from here on.
        Registry::find<KvStore>().write(QStringLiteral("probe"), 3);
        // Reading the value after another opening shows that it reached a file that parses again,
        // not just memory.
        stores.reopen();
        QCOMPARE(Registry::find<KvStore>().read(QStringLiteral("probe")), QJsonValue(3));
    }

    // The tests run without a session bus, so no credential store answers: the user lasts this
    // run like the tokens, and the next start is plainly logged out.
    void withoutACredentialStoreTheLoginLastsThisRun() {
        TestStores stores;
        // The precondition for the rest of this test: with a persistent store the login would
        // outlive the reopen.
        QVERIFY(!Registry::find<CredentialStore>().persistent());
        TestStores::logIn(12);
        token_storage::setTokenInfo(tokens);
        QCOMPARE(token_storage::getToken(), QStringLiteral("acc-1"));
        QCOMPARE(userinfo_storage::getUserInfo().id, 12);
        // The user is served from memory only, so the file never names a user whose tokens will be
        // gone at the next start.
        QVERIFY(!fileContents(stores.storeFile()).contains(QStringLiteral("user_info")));
        stores.reopen();
        QCOMPARE(token_storage::getToken(), QString());
        QVERIFY(!userinfo_storage::isLogin());
    }

    // A user record left in the file from a run whose login is gone (another machine's keyring,
    // a keyring reset) is no login: the start is plainly logged out and the record dropped.
    void aStoredUserWithoutALoginIsLoggedOut() {
        TestStores stores;
        const QJsonObject user{{QStringLiteral("id"), 8}, {QStringLiteral("telephone"), QStringLiteral("13800138000")}};
        // Holds a user and a refresh time but no "login" member, and that missing member is what
        // decides the outcome.
        writeFile(stores.storeFile(), QJsonDocument(QJsonObject{{QStringLiteral("user_info"), user},
                                                                {QStringLiteral("last_refresh_token_time"),
                                                                 QStringLiteral("2024-03-05")}})
                                          .toJson());
        stores.reopen();
        QVERIFY(!userinfo_storage::isLogin());
        QVERIFY(!token_storage::getLastRefreshTokenTime());
        // Both members must be gone from the file itself, not merely ignored when read.
        QCOMPARE(fileContents(stores.storeFile()), QJsonObject());
    }
};

// Creates a QCoreApplication, so these tests need no display and cannot use widgets.
QTEST_GUILESS_MAIN(TestStoresCase)
#include "test_stores.moc"

/*
 * Exercises login storage across restarts, with the credential store holding the tokens and the
 * key-value file holding the user. Each test builds a TestStores, writes through the storage
 * functions or straight into the file, then calls reopen() to stand for the next start. Writes to
 * the credential store finish later, so a test waits for settled before it reopens.
 */
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include "app_test_support.h"
#include "registry.h"
#include "repository/credential_store.h"
#include "repository/token_storage.h"
#include "repository/userinfo_storage.h"

namespace {

// A file that can't be opened reads as empty, so a check that a token is absent also holds when
// there is no file.
QByteArray fileText(const TestStores &stores) {
    QFile file(stores.storeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Runs with a real Secret Service (see with_keyring.sh).
class TestKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loginLeftInTheKeyValueStoreIsInTheCredentialStoreAfterTheNextStart() {
        TestStores stores;
        QVERIFY(Registry::find<CredentialStore>().persistent());
        QFile file(stores.storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"login", QJsonObject{{"access_token", "acc-9"},
                                                                     {"refresh_token", "ref-9"}}}})
                       .toJson());
        file.close();

        // Opening the stores waits for the credential store to confirm the move; only then does
        // the file copy go.
        stores.reopen();
        QVERIFY(!fileText(stores).contains("acc-9"));
        // This second reopen finds no token in the file, so the values read below can only have
        // come from the credential store.
        stores.reopen();

        QVERIFY(Registry::find<CredentialStore>().persistent());
        QCOMPARE(token_storage::getToken(), QString("acc-9"));
        QCOMPARE(token_storage::getRefreshToken(), QString("ref-9"));
    }

    void theUserAndTheLoginSurviveTheNextStart() {
        TestStores stores;
        TestStores::logIn(21);
        token_storage::setLastRefreshTokenTime("2024-03-05");
        // The spy must exist before the write, or a settled sent early would be missed and the
        // wait would time out.
        QSignalSpy settled(&Registry::find<CredentialStore>(), &CredentialStore::settled);
        token_storage::setTokenInfo(QJsonObject{{"access_token", "acc-3"}, {"refresh_token", "ref-3"}});
        QVERIFY(settled.wait(5000));

        stores.reopen();
        QCOMPARE(userinfo_storage::getUserInfo().id, 21);
        QCOMPARE(token_storage::getToken(), QString("acc-3"));
        QVERIFY(token_storage::getLastRefreshTokenTime().has_value());
        const QByteArray saved = fileText(stores);
        // Finding the user here shows that the file was really written, which gives the missing
        // token on the next check its meaning.
        QVERIFY(saved.contains("user_info"));
        QVERIFY(!saved.contains("acc-3"));
    }

    void cleanRemovesTheLoginFromTheCredentialStore() {
        TestStores stores;
        token_storage::setTokenInfo(QJsonObject{{"access_token", "acc-2"}, {"refresh_token", "ref-2"}});
        QSignalSpy settled(&Registry::find<CredentialStore>(), &CredentialStore::settled);
        QVERIFY(settled.wait(5000));
        stores.reopen();
        QCOMPARE(token_storage::getToken(), QString("acc-2"));

        // A new spy is needed because the first has already recorded the settled of the write.
        QSignalSpy cleaned(&Registry::find<CredentialStore>(), &CredentialStore::settled);
        userinfo_storage::clean();
        QVERIFY(cleaned.wait(5000));
        stores.reopen();
        QCOMPARE(token_storage::getToken(), QString());
    }
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "test_keyring.moc"

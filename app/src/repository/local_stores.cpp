#include "repository/local_stores.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "registry.h"
#include "repository/credential_store.h"
#include "repository/kv_store.h"
#include "repository/store_keys.h"

namespace {

QString asText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

// The file copy goes only once the credential store holds the login: until then it is the only
// copy that outlives this run.
QCoro::Task<> moveLoginToCredentialStore() {
    KvStore &kv = Registry::find<KvStore>();
    if (!kv.contains(store_keys::login))
        co_return;
    const QString login = asText(kv.read(store_keys::login));
    if (login.isEmpty() || co_await Registry::find<CredentialStore>().writeConfirmed(store_keys::login, login))
        Registry::find<KvStore>().remove(store_keys::login);
}

// The user record is kept like the login: where the login lasts this run only, so does the user,
// and a user without a login is no user at all.
void keepUserWithLogin() {
    KvStore &kv = Registry::find<KvStore>();
    auto &credentials = Registry::find<CredentialStore>();
    if (!credentials.persistent())
        kv.keepInMemoryOnly(store_keys::userInfo);
    if (!credentials.read(store_keys::login)) {
        kv.remove(store_keys::userInfo);
        kv.remove(store_keys::lastRefreshTokenTime);
    }
}

QStringList credentialKeys() { return {store_keys::login}; }

}  // namespace

void registerLocalStores(const QString &dataDir) {
    auto kv = std::make_unique<KvStore>(dataDir + QStringLiteral("/store.json"));
    kv->open();
    Registry::put(std::move(kv));
    auto &credentials = Registry::put(std::make_unique<CredentialStore>(store_keys::credentialService));
    // Connected first, so it runs before anything that waited for the store resumes.
    QObject::connect(&credentials, &CredentialStore::opened, &credentials, keepUserWithLogin);
    QObject::connect(&credentials, &CredentialStore::fellBackToMemory, &credentials,
                     [] { Registry::find<KvStore>().keepInMemoryOnly(store_keys::userInfo); });
}

// GCC 12 cannot compile braced lists or QStringLiteral inside a coroutine body; helpers make them.
// The move comes first: the store counts as open only once the login it serves is in it, and
// the user record is settled (keepUserWithLogin) before anyone waiting for it goes on.
QCoro::Task<> openCredentialStore() {
    co_await moveLoginToCredentialStore();
    co_await Registry::find<CredentialStore>().open(credentialKeys());
}

QCoro::Task<> openLocalStores(QString dataDir) {
    registerLocalStores(dataDir);
    co_await openCredentialStore();
}

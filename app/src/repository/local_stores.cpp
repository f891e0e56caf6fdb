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

void moveLoginToCredentialStore(KvStore &kv, CredentialStore &credentials) {
    if (!kv.contains(store_keys::login))
        return;
    const QString login = asText(kv.read(store_keys::login));
    if (!login.isEmpty())
        credentials.write(store_keys::login, login);
    kv.remove(store_keys::login);
}

std::unique_ptr<KvStore> openKvStore(const QString &dataDir) {
    auto kv = std::make_unique<KvStore>(dataDir + QStringLiteral("/store.json"));
    kv->open();
    return kv;
}

QStringList credentialKeys() { return {store_keys::login}; }

}  // namespace

// GCC 12 cannot compile braced lists or QStringLiteral inside a coroutine body; helpers make them.
QCoro::Task<> openLocalStores(QString dataDir) {
    auto kv = openKvStore(dataDir);
    auto credentials = std::make_unique<CredentialStore>(store_keys::credentialService);
    co_await credentials->open(credentialKeys());
    moveLoginToCredentialStore(*kv, *credentials);
    Registry::put(std::move(kv));
    Registry::put(std::move(credentials));
}

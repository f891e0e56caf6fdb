/*
 * Keeps the login as JSON text in the credential store and the last refresh date in the key-value
 * store. Token getters parse that text on each call, so they follow any change at once. Before
 * `whenReady` has returned they may give "" although a login is stored.
 */
#include "repository/token_storage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "confi.h"
#include "registry.h"
#include "repository/credential_store.h"
#include "repository/kv_store.h"
#include "repository/store_keys.h"

namespace token_storage {
namespace {

QString loginMember(QLatin1String member) {
    const std::optional<QString> login = Registry::find<CredentialStore>().read(store_keys::login);
    if (!login)
        return {};
    // Text that is not a JSON object, or lacks the member, also gives "".
    return QJsonDocument::fromJson(login->toUtf8()).object().value(member).toString();
}

}  // namespace

QCoro::Task<> whenReady() { return Registry::find<CredentialStore>().whenOpen(); }

QString getToken() { return loginMember(QLatin1String("access_token")); }

QString getRefreshToken() { return loginMember(QLatin1String("refresh_token")); }

void setTokenInfo(const QJsonValue &tokens) {
    // Anything else leaves the earlier login in place; logging out goes through `cleanToken`.
    if (!tokens.isObject())
        return;
    Registry::find<CredentialStore>().write(
        store_keys::login, QString::fromUtf8(QJsonDocument(tokens.toObject()).toJson(QJsonDocument::Compact)));
}

std::optional<QDateTime> getLastRefreshTokenTime() {
    const QJsonValue stored = Registry::find<KvStore>().read(store_keys::lastRefreshTokenTime);
    // The setter stores its text unchecked, so a date not in `confi::inputFormat` comes back as no
    // value.
    const QDate date = QDate::fromString(stored.toString(), confi::inputFormat);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay();
}

void setLastRefreshTokenTime(const QString &text) {
    Registry::find<KvStore>().write(store_keys::lastRefreshTokenTime, text);
}

void cleanToken() {
    Registry::find<CredentialStore>().remove(store_keys::login);
    Registry::find<KvStore>().remove(store_keys::lastRefreshTokenTime);
}

}  // namespace token_storage

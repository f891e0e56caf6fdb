/*
 * Keeps the view choices of all accounts in one JSON object of the key-value store, keyed by
 * account id and then by field, as in {"7": {"currency": "USD"}}. The getters and setters differ
 * just in the field name they hand to the shared helpers. Nothing is cached here.
 */
#include "repository/account_view_storage.h"

#include <QJsonObject>

#include "registry.h"
#include "repository/kv_store.h"
#include "repository/store_keys.h"

namespace account_view_storage {

namespace {

// Indexing an absent account or field gives an undefined value, which ends as "".
QString read(const QString &accountId, const QString &field) {
    return Registry::find<KvStore>().read(store_keys::accountViews)[accountId][field].toString();
}

// The JSON objects are copies, so both levels must be put back; the account's other field
// survives.
void write(const QString &accountId, const QString &field, const QString &value) {
    KvStore &store = Registry::find<KvStore>();
    QJsonObject views = store.read(store_keys::accountViews).toObject();
    QJsonObject view = views.value(accountId).toObject();
    view.insert(field, value);
    views.insert(accountId, view);
    store.write(store_keys::accountViews, views);
}

const QString currencyField = QStringLiteral("currency");
const QString rateTypeField = QStringLiteral("rate_type");

}  // namespace

QString currency(const QString &accountId) { return read(accountId, currencyField); }

void setCurrency(const QString &accountId, const QString &code) { write(accountId, currencyField, code); }

QString rateType(const QString &accountId) { return read(accountId, rateTypeField); }

void setRateType(const QString &accountId, const QString &rateType) { write(accountId, rateTypeField, rateType); }

}  // namespace account_view_storage

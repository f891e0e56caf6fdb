/*
 * Stores the raw profile and builds the user from it on each read, so the login state follows the
 * key-value store.
 */
#include "repository/userinfo_storage.h"

#include "registry.h"
#include "repository/kv_store.h"
#include "repository/store_keys.h"
#include "repository/token_storage.h"

namespace userinfo_storage {

UserInfo getUserInfo() {
    return UserInfo::fromJson(Registry::find<KvStore>().read(store_keys::userInfo).toObject());
}

void setUserInfo(const QJsonValue &user) {
    // An empty reply keeps the earlier record; `clean` drops it, together with the tokens.
    if (user.isNull() || user.isUndefined())
        return;
    Registry::find<KvStore>().write(store_keys::userInfo, user);
}

bool isLogin() { return getUserInfo().isLogin(); }

void clean() {
    Registry::find<KvStore>().remove(store_keys::userInfo);
    token_storage::cleanToken();
}

}  // namespace userinfo_storage

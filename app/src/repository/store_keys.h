/*
 * Fixes the names the stores save under; changing a text cuts the app off from entries already
 * saved.
 */
#pragma once

#include <QString>

namespace store_keys {
inline const QString login = QStringLiteral("login");  // credential store
inline const QString lastRefreshTokenTime = QStringLiteral("last_refresh_token_time");
inline const QString userInfo = QStringLiteral("user_info");
inline const QString accountViews = QStringLiteral("account_views");
// Names the service, not an entry.
inline const QString credentialService = QStringLiteral("lanxi");
}  // namespace store_keys

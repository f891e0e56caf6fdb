#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

// The login tokens: the "login" entry of the credential store (the token object as the backend
// returned it) and the date of the last refresh in the key-value store.
namespace token_storage {

QString getToken();
QString getRefreshToken();
void setTokenInfo(const QJsonValue &tokens);
std::optional<QDateTime> getLastRefreshTokenTime();
void setLastRefreshTokenTime(const QString &text);
void cleanToken();

}  // namespace token_storage

#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The login tokens: the "login" entry of the credential store (the token object as the backend
// returned it) and the date of the last refresh in the key-value store.
namespace token_storage {

// Returns once the stored login is known. The credential store opens after the window's first
// paint; whatever sends or reads a token waits here first, so it never sees an empty one.
QCoro::Task<> whenReady();

QString getToken();
QString getRefreshToken();
void setTokenInfo(const QJsonValue &tokens);
std::optional<QDateTime> getLastRefreshTokenTime();
void setLastRefreshTokenTime(const QString &text);
void cleanToken();

}  // namespace token_storage

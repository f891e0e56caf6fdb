#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Opens the key-value store (a JSON file in `dataDir`) and registers it with the credential store,
// which is not open yet: until `openCredentialStore` has finished, its readers wait on `whenOpen`.
void registerLocalStores(const QString &dataDir);

// Reads the login from the credential store, moves a "login" entry left in the key-value store
// over to it, and leaves the app plainly logged out where no login is found.
QCoro::Task<> openCredentialStore();

// Both steps, as one.
QCoro::Task<> openLocalStores(QString dataDir);

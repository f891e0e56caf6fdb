#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Opens the key-value store (a JSON file in `dataDir`) and the credential store, moves a "login"
// entry left in the key-value store over to the credential store, and registers both.
QCoro::Task<> openLocalStores(QString dataDir);

#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Saves image bytes as a new file in the user's documents folder, named by the time in
// microseconds, and tells the user with a toast. Returns the file's path, "" when it failed.
QCoro::Task<QString> saveLocalImage(QByteArray bytes);

/*
 * Holds the values as one JSON object in memory and writes the whole object out again when it
 * changes. `open` loads the file and must come before the first change, or that change replaces
 * the saved contents. Reads are answered from memory. File errors are traced but not returned, so
 * after a failed save memory is ahead of the disk.
 */
#include "repository/kv_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include "utils/trace.h"

KvStore::KvStore(QString filePath) : filePath_(std::move(filePath)) {}

void KvStore::open() {
    values_ = {};
    QFile file(filePath_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        trace(QStringLiteral("key-value store: cannot read %1 (%2); starting empty")
                  .arg(filePath_, file.errorString()));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    // Valid JSON that is not an object, such as [1], counts as corrupt too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepCorruptFileAside();
        return;
    }
    values_ = document.object();
}

void KvStore::keepCorruptFileAside() const {
    const QString aside = filePath_ + QStringLiteral(".corrupt-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Renaming keeps the old bytes; left in place, they would be overwritten by the next save.
    const bool moved = QFile::rename(filePath_, aside);
    trace(QStringLiteral("key-value store: %1 is not readable JSON; %2, starting logged out")
              .arg(filePath_, moved ? QStringLiteral("kept it as ") + aside
                                    : QStringLiteral("could not move it aside")));
}

QJsonValue KvStore::read(const QString &key) const { return values_.value(key); }

bool KvStore::contains(const QString &key) const { return values_.contains(key); }

void KvStore::write(const QString &key, const QJsonValue &value) {
    values_.insert(key, value);
    save();
}

void KvStore::remove(const QString &key) {
    // An absent key changes nothing, so the file is not rewritten.
    if (!values_.contains(key))
        return;
    values_.remove(key);
    save();
}

void KvStore::keepInMemoryOnly(const QString &key) {
    memoryOnly_.insert(key);
    // Saving again is what drops a copy already on disk; later saves leave the key out as well.
    if (values_.contains(key))
        save();
}

void KvStore::save() const {
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QSaveFile file(filePath_);
    // Only this user may read the store; it holds the user's profile.
    if (file.open(QIODevice::WriteOnly)) {
        // Restricted before the contents go in, so they are not readable by others even for a
        // moment.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Keys are stripped from a copy, since `values_` must go on serving them.
        QJsonObject saved = values_;
        for (const QString &key : memoryOnly_)
            saved.remove(key);
        file.write(QJsonDocument(saved).toJson(QJsonDocument::Compact));
        if (file.commit())
            return;
    }
    // Reached when opening or committing fails; QSaveFile then leaves the previous file as it was.
    trace(QStringLiteral("key-value store: cannot write %1 (%2)").arg(filePath_, file.errorString()));
}

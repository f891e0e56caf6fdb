#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// The app's private key-value store: JSON values under text keys, kept as one JSON file in the
// app's data folder. Every change is written at once, atomically, so a crash never leaves half a
// file behind.
class KvStore {
public:
    explicit KvStore(QString filePath);

    // Loads the saved contents. A file that is not a JSON object is moved aside and the store
    // starts empty (so the app starts logged out instead of not starting at all).
    void open();

    [[nodiscard]] QJsonValue read(const QString &key) const;  // undefined when absent
    [[nodiscard]] bool contains(const QString &key) const;
    void write(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    // From now on `key` is kept in memory for this run only, and the file drops its copy.
    void keepInMemoryOnly(const QString &key);

    [[nodiscard]] const QString &filePath() const { return filePath_; }

private:
    void save() const;
    void keepCorruptFileAside() const;

    QString filePath_;
    QJsonObject values_;
    QSet<QString> memoryOnly_;
};

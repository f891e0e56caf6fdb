#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <coroutine>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

// Secrets in the operating system's credential store (Secret Service, Keychain), through
// Qt6Keychain. The entries are read once when the store opens and then served from memory, so
// readers stay synchronous once `whenOpen` has returned; writes update memory at once and reach
// the credential store in the background. Where no credential store answers, the entries live in
// memory for this run only: a secret is never written to a plain file.
class CredentialStore : public QObject {
    Q_OBJECT
public:
    explicit CredentialStore(QString service, QObject *parent = nullptr);
    // Ends every `whenOpen` still waiting, by RequestFailed: the store closes before it opened.
    ~CredentialStore() override;

    // Reads `keys` from the credential store into memory.
    QCoro::Task<> open(QStringList keys);
    [[nodiscard]] bool isOpen() const { return open_; }
    // Returns once `open` has finished: before that, `read` does not know the stored entries.
    // Throws RequestFailed when the store goes away first (the app is closing).
    QCoro::Task<> whenOpen();

    [[nodiscard]] std::optional<QString> read(const QString &key) const;
    void write(const QString &key, const QString &value);
    void remove(const QString &key);
    // Writes like `write` and gives whether the credential store confirmed it.
    QCoro::Task<bool> writeConfirmed(QString key, QString value);

    // False once the credential store has failed: entries are then kept for this run only.
    [[nodiscard]] bool persistent() const { return persistent_; }

Q_SIGNALS:
    // A background write or removal has reached the credential store (or failed).
    void settled();
    void opened();
    // No credential store answered: from now on every entry lasts this run only.
    void fellBackToMemory();

private:
    QCoro::Task<> readEntry(QString key);
    void noteChange(const QString &key);
    QCoro::Task<> persist(QString key, std::optional<QString> value);
    void fallBackToMemory(const QString &reason);
    // Resumes every `whenOpen` at once, inside this call. Qt's queued signals would not do:
    // a waiter resumed through the store's own event queue is lost when the store goes away.
    void releaseWaiters(bool isOpen);

    struct Waiter {
        std::coroutine_handle<> handle;
        bool *isOpen;
    };
    struct OpenWait;
    std::vector<Waiter> waiters_;

    QString service_;
    QHash<QString, QString> entries_;
    bool persistent_ = true;
    bool open_ = false;
    // Keys written or removed before the store was open: what the store held for them is stale.
    QSet<QString> changedWhileOpening_;
};

/*
 * Serves secrets from a memory map and mirrors changes to the system's credential store through
 * coroutines. `open` fills the map key by key, then announces itself and resumes whoever waits in
 * `whenOpen`. Changes may arrive while it is still reading; they are noted so that an older stored
 * value cannot replace them. The first real store error switches the object to memory for good,
 * and later reads and writes of the store are skipped.
 */
#include "repository/credential_store.h"

#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>
#include <memory>
#include <utility>

#include "service/request_failed.h"
#include "utils/delete_later.h"
#include "utils/trace.h"

namespace {

template <typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString &service, const QString &key) {
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    // A finished job would otherwise delete itself, while the caller still reads its error and
    // text and the unique_ptr deletes it too.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

}  // namespace

// Suspends until the store releases its waiters, and gives whether it opened.
struct CredentialStore::OpenWait {
    std::vector<Waiter> &waiters;
    bool isOpen = false;
    bool await_ready() const noexcept { return false; }
    // The pointer leads into this wait object, which lives in the suspended coroutine's frame
    // until it resumes.
    void await_suspend(std::coroutine_handle<> handle) { waiters.push_back({handle, &isOpen}); }
    bool await_resume() const noexcept { return isOpen; }
};

CredentialStore::CredentialStore(QString service, QObject *parent)
    : QObject(parent), service_(std::move(service)) {}

CredentialStore::~CredentialStore() {
    if (!open_)
        releaseWaiters(false);
}

void CredentialStore::releaseWaiters(bool isOpen) {
    // The list is taken out first, so code run by a resumed waiter cannot alter the vector being
    // looped over.
    for (const Waiter &waiter : std::exchange(waiters_, {})) {
        *waiter.isOpen = isOpen;
        waiter.handle.resume();
    }
}

QCoro::Task<> CredentialStore::open(QStringList keys) {
    for (const QString &key : keys)
        co_await readEntry(key);
    // Set before anyone is told, so slots and waiters find the store open. Directly connected
    // `opened` slots then run before the first waiter goes on.
    open_ = true;
    changedWhileOpening_.clear();
    Q_EMIT opened();
    releaseWaiters(true);
}

QCoro::Task<> CredentialStore::whenOpen() {
    if (open_)
        co_return;
    // The answer is read from the wait object, not from `open_`: on the closing path the store is
    // already being destroyed.
    const bool isOpen = co_await OpenWait{waiters_};
    if (!isOpen)
        throw RequestFailed("cancelled: the app is closing");
}

QCoro::Task<> CredentialStore::readEntry(QString key) {
    if (!persistent_)
        co_return;
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    switch (job->error()) {
    case QKeychain::NoError:
        // If "login" is written as B while the job still fetches A, A is dropped and B stays.
        if (!changedWhileOpening_.contains(key))
            entries_.insert(key, job->textData());
        break;
    // A key that was never stored is a normal answer and does not end persistence.
    case QKeychain::EntryNotFound:
        break;
    default:
        fallBackToMemory(job->errorString());
    }
}

void CredentialStore::noteChange(const QString &key) {
    if (!open_)
        changedWhileOpening_.insert(key);
}

std::optional<QString> CredentialStore::read(const QString &key) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void CredentialStore::write(const QString &key, const QString &value) {
    noteChange(key);
    entries_.insert(key, value);
    persist(key, value);
}

void CredentialStore::remove(const QString &key) {
    noteChange(key);
    entries_.remove(key);
    persist(key, std::nullopt);
}

QCoro::Task<bool> CredentialStore::writeConfirmed(QString key, QString value) {
    noteChange(key);
    entries_.insert(key, value);
    co_await persist(key, value);
    // Tells the state of the whole store, so an earlier failure on another key also gives false.
    co_return persistent_;
}

QCoro::Task<> CredentialStore::persist(QString key, std::optional<QString> value) {
    if (!persistent_) {
        // Sent even though nothing was attempted, so a listener sees an end to the change in
        // memory mode too.
        Q_EMIT settled();
        co_return;
    }
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    if (value) {
        auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
        job->setTextData(*value);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        error = job->error();
        errorText = job->errorString();
    } else {
        auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        error = job->error();
        errorText = job->errorString();
    }
    // Removing an absent key reports EntryNotFound, which is already the wanted result.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fallBackToMemory(errorText);
    Q_EMIT settled();
}

void CredentialStore::fallBackToMemory(const QString &reason) {
    if (!persistent_)
        return;
    // Cleared before the signal, so slots asking `persistent` get false. Nothing sets it back, and
    // the check above keeps the signal and trace to one each.
    persistent_ = false;
    Q_EMIT fellBackToMemory();
    trace(QStringLiteral("login store: no credential store answered (%1); the login is kept for this run only")
              .arg(reason));
}

#pragma once

#include <QEventLoop>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// Local stores opened in a fresh temporary folder and registered, as start-up does.
class QWidget;
class Navigator;

// With LANXI_SCREENSHOT_DIR set, saves a picture of `widget` there as NAME.png, so a person can
// look at what the tests drove.
void saveScreenshot(QWidget *widget, const QString &name);

// Right-clicks `target` (sends the menu request a right-click makes), waits for its menu and
// triggers the entry `choice`, if any; gives the menu's entries, empty when no menu opened.
QStringList rightClickMenu(QWidget *target, const QString &choice = {});
// The title and text of the confirmation shown over `window`; empty when none shows.
QStringList confirmTexts(const QWidget *window);
// Presses "确定" (or "取消") of the confirmation shown over `window`; one closed a moment ago may
// still be there, hidden.
void answerConfirm(const QWidget *window, bool confirm);

// Registers a market-data transport, in place of the app's, that sends the requests of all four
// market hosts to `origin` ("http://127.0.0.1:PORT"): a simulator or a test responder.
void registerMarketService(const QString &origin);

// The app's navigation stack over a blank first page (no home screen and none of its requests),
// registered as the Navigator, for tests of pieces that open routes.
class TestNavigator {
public:
    explicit TestNavigator(QWidget *window);
    ~TestNavigator();
    Navigator &navigator() { return *navigator_; }

private:
    Navigator *navigator_;
};

class TestStores {
public:
    TestStores();
    ~TestStores();

    // The key-value store's file.
    [[nodiscard]] QString storeFile() const;
    // Opens the stores again, as the next start of the app would.
    void reopen();

    static void logIn(qint64 id = 7);

private:
    QTemporaryDir dir_;
};

namespace detail {
template <typename T>
QCoro::Task<> runCaught(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, QEventLoop &loop,
                        bool &done) {
    try {
        result = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace detail

// Runs `task` to its end in a nested event loop and gives its value or rethrows its error
// (QCoro::waitFor never returns from a task that throws).
template <typename T>
T waitForResult(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::runCaught(std::move(task), result, error, loop, done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

namespace detail {
inline QCoro::Task<bool> finished(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}
}  // namespace detail

inline void waitForResult(QCoro::Task<> task) { waitForResult(detail::finished(std::move(task))); }

// What the program writes to standard output (the app's log) while `work` runs.
template <typename Work>
QByteArray capturedStdout(Work work) {
    std::fflush(stdout);
    QTemporaryFile file;
    file.open();
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

// Runs an operation to its end, whether it finished or failed (its failure was already shown).
inline void waitForSettled(QCoro::Task<> task) {
    try {
        waitForResult(std::move(task));
    } catch (...) {
    }
}

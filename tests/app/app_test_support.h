#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// Local stores opened in a fresh temporary folder and registered, as start-up does.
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

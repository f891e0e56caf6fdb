#include "app_test_support.h"

#include <QDir>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "registry.h"
#include "repository/local_stores.h"
#include "repository/userinfo_storage.h"

TestStores::TestStores() {
    Registry::clear();
    reopen();
}

TestStores::~TestStores() { Registry::clear(); }

QString TestStores::storeFile() const { return dir_.filePath(QStringLiteral("store.json")); }

void TestStores::reopen() { QCoro::waitFor(openLocalStores(dir_.path())); }

void TestStores::logIn(qint64 id) {
    userinfo_storage::setUserInfo(QJsonObject{{QStringLiteral("id"), id},
                                              {QStringLiteral("telephone"), QStringLiteral("13800138000")}});
}

void saveScreenshot(QWidget *widget, const QString &name) {
    const QString folder = qEnvironmentVariable("LANXI_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

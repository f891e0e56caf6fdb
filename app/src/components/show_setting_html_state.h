#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// A settings text of the backend, by key ("about", "privacy", "agreement"), loaded once.
class SettingValueHtmlState : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Loaded, Failed };

    explicit SettingValueHtmlState(QString settingKey, QObject *parent = nullptr);

    // The request for the text; a null payload gives "".
    QCoro::Task<QString> getData();
    // Loads the text into `html` and `status`; started by the page.
    QCoro::Task<> load();

    [[nodiscard]] const QString &settingKey() const { return settingKey_; }

    Status status = Status::Loading;
    QString html;

Q_SIGNALS:
    void changed();

private:
    QString settingKey_;
};

#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// The one client of our backend service.
class HttpService : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 2000;
    static constexpr int receiveTimeoutMs = 10000;

    using QObject::QObject;

    void init(const QString &baseUrl);

    [[nodiscard]] const QUrl &baseUrl() const { return baseUrl_; }

private:
    QUrl baseUrl_;
    QNetworkAccessManager network_;
};

#pragma once

#include <QNetworkAccessManager>
#include <QObject>

// The transport of the market data client: no base address, a browser's User-Agent, and nothing
// shown to the user from here.
class OutNetwordHttpService : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 3000;
    static constexpr int receiveTimeoutMs = 5000;
    static constexpr char userAgent[] =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/123.0.0.0 Safari/537.36";

    using QObject::QObject;

    void init();

private:
    QNetworkAccessManager network_;
};

#pragma once

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkReply;
class RequestOwner;

// The four origins ("scheme://host[:port]") of the market-data service.
struct MarketOrigins {
    QString quote;
    QString history;
    QString datacenter;
    QString search;
};

// The transport of the market data client: no base address, a browser's User-Agent, and nothing
// shown to the user from here. Failures are thrown to the caller as RequestFailed.
class OutNetwordHttpService : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 3000;
    static constexpr int receiveTimeoutMs = 5000;
    static constexpr char userAgent[] =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/123.0.0.0 Safari/537.36";

    using QObject::QObject;
    ~OutNetwordHttpService() override;

    // Takes the origins from the build's settings.
    void init();

    // GETs the full `url`: the decoded JSON when the reply declares JSON, otherwise the body text.
    // A transport failure, a time-out or a status outside 200–299 throws RequestFailed, whose
    // text says what went wrong.
    QCoro::Task<QJsonValue> get(QString url);

    [[nodiscard]] const MarketOrigins &origins() const { return origins_; }
    // Tests point the client at a simulator on an ephemeral port.
    void setOrigins(MarketOrigins origins) { origins_ = std::move(origins); }

    static OutNetwordHttpService &getHttp();

private:
    QCoro::Task<QJsonValue> finish(QNetworkReply *reply, RequestOwner owner);

    QNetworkAccessManager network_;
    MarketOrigins origins_;
};

#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkReply;
class QNetworkRequest;
class RequestOwner;

using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The one client of our backend service. Every request is signed; a reply gives its caller the
// envelope's `data` (or the whole envelope of a paged list); every failure is shown as a toast and
// then thrown as RequestFailed, which ends the calling operation.
class HttpService : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 2000;
    static constexpr int receiveTimeoutMs = 10000;

    using QObject::QObject;
    ~HttpService() override;

    void init(const QString &baseUrl);

    // `query` values are texts or numbers.
    QCoro::Task<QJsonValue> get(QString path, QVariantMap query = {});
    // `data`: an object or array goes as JSON, a text unchanged; undefined or null sends {}.
    QCoro::Task<QJsonValue> post(QString path, QJsonValue data = QJsonValue::Undefined, QVariantMap query = {},
                                 QString contentType = {});
    // The avatar upload: one multipart part "file", image/png, no file name.
    QCoro::Task<QJsonValue> uploadFile(QByteArray bytes);
    // A signed POST of {} with this token, sent and forgotten: whatever the answer, even none, it
    // shows nothing and opens nothing. For a call that must not depend on the network, as logout.
    void postAndForget(const QString &path, const QString &token);

    // "time" (milliseconds since 1970) and "sign" (MD5 of time + signing key), and
    // "Authorization" when a token is given.
    static RequestHeaders createSignHeader(const std::optional<QString> &token = std::nullopt);

    [[nodiscard]] const QUrl &baseUrl() const { return baseUrl_; }

private:
    QNetworkRequest request(const QString &path, const QVariantMap &query, const RequestHeaders &headers) const;
    QCoro::Task<QJsonValue> finish(QNetworkReply *reply, RequestOwner owner);
    QJsonValue intercept(const QByteArray &body);
    void failTransport(const QNetworkReply &reply, int status);

    QUrl baseUrl_;
    QNetworkAccessManager network_;
};

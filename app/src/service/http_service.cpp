/*
 * Sends signed requests to the backend and turns each reply into a value or a RequestFailed. get,
 * post and uploadFile wait for the stored login, then build the request and pass its reply to
 * finish, which deals with cancellation and transport failures and leaves the body to intercept.
 * postAndForget skips both the wait and finish. init must run before the first request, because
 * the base address is put in front of each path.
 */
#include "service/http_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "build_settings.h"
#include "navigator.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "routes.h"
#include "service/envelope.h"
#include "service/network_reply.h"
#include "service/request_failed.h"
#include "utils/platform.h"
#include "utils/request_owner.h"
#include "utils/show_toast.h"
#include "utils/trace.h"

namespace {

QByteArray bearer(const QString &token) { return "Bearer " + token.toUtf8(); }

// A text goes out as its UTF-8 bytes, so a caller can pass a body it has already encoded together
// with its own content type. A number or boolean ends as {} too, like null.
QByteArray bodyOf(const QJsonValue &data) {
    if (data.isString())
        return data.toString().toUtf8();
    if (data.isArray())
        return QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact);
    if (data.isObject())
        return QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
    return "{}";
}

void openLogin() {
    showToastForAllPlatform(QStringLiteral("请登录"), 1);
    if (Navigator *navigator = Registry::tryFind<Navigator>())
        navigator->toNamed(loginRoute);
}

// Sends once the stored login is known (the credential store opens after the first paint), so
// a request never goes out with an empty token because the store was not ready. The owner is
// taken now, while the request starts, and binds the reply sent later.
QCoro::Task<QJsonValue> afterStoredLogin(std::function<QCoro::Task<QJsonValue>(const RequestOwner &)> send) {
    const RequestOwner owner = RequestOwner::current();
    co_await token_storage::whenReady();
    // send lives in this coroutine's frame, so the path, query and body it captured outlast the
    // wait.
    co_return co_await send(owner);
}

}  // namespace

void HttpService::init(const QString &baseUrl) {
    baseUrl_ = QUrl(baseUrl);
}

// The body runs before the members are destroyed, so network_ and its replies still exist to be
// aborted.
HttpService::~HttpService() { cancelAll(network_); }

// The bytes that are hashed must be the ones sent as "time", hence one variable for both. An empty
// token still adds an Authorization header; only nullopt leaves it out.
RequestHeaders HttpService::createSignHeader(const std::optional<QString> &token) {
    const QByteArray time = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    const QByteArray sign =
        QCryptographicHash::hash(time + build_settings::signKey, QCryptographicHash::Md5).toHex();
    RequestHeaders headers{{"time", time}, {"sign", sign}};
    if (token)
        headers.append({"Authorization", bearer(*token)});
    return headers;
}

QNetworkRequest HttpService::request(const QString &path, const QVariantMap &query, const RequestHeaders &headers) const {
    // Joined as text: a base path "/api" and "/list" give "/api/list", where resolving "/list"
    // against the base would drop "/api".
    QUrl url(baseUrl_.toString() + path);
    if (!query.isEmpty()) {
        // Starting from the URL keeps a query already written in the path; the map's items follow
        // it.
        QUrlQuery items(url);
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            items.addQueryItem(it.key(), it.value().toString());
        url.setQuery(items);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Platform", getRunInPlatName().toUtf8());
    // setRawHeader replaces a value of the same name, so these entries win over the two defaults
    // above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

QCoro::Task<QJsonValue> HttpService::get(QString path, QVariantMap query) {
    // The lambda runs after the wait, so the token is the one stored by then and the signed time
    // is that of sending, not of the call.
    return afterStoredLogin([this, path, query](const RequestOwner &owner) {
        return finish(network_.get(request(path, query, createSignHeader(token_storage::getToken()))), owner);
    });
}

QCoro::Task<QJsonValue> HttpService::post(QString path, QJsonValue data, QVariantMap query, QString contentType) {
    return afterStoredLogin([this, path, data, query, contentType](const RequestOwner &owner) {
        RequestHeaders headers{
            {"Authorization", bearer(token_storage::getToken())},
            {"content-type", contentType.isEmpty() ? QByteArray("application/json") : contentType.toUtf8()}};
        // Authorization is already in the list, so the signature is made without a token.
        headers.append(createSignHeader());
        return finish(network_.post(request(path, query, headers), bodyOf(data)), owner);
    });
}

// The token comes from the caller and the request is started during this call, so the stored login
// may be cleared right afterwards.
void HttpService::postAndForget(const QString &path, const QString &token) {
    RequestHeaders headers{{"Authorization", bearer(token)}, {"content-type", "application/json"}};
    headers.append(createSignHeader());
    QNetworkReply *reply = network_.post(request(path, {}, headers), QByteArrayLiteral("{}"));
    // No OwnedReply holds this reply, so it has to release itself once finished.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QCoro::Task<QJsonValue> HttpService::uploadFile(QByteArray bytes) {
    return afterStoredLogin([this, bytes](const RequestOwner &owner) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setRawHeader("Content-Disposition", "form-data; name=\"file\"");
        file.setRawHeader("Content-Type", "image/png");
        file.setBody(bytes);
        multipart->append(file);
        // No content type is set on the request: Qt adds the multipart one with the boundary it
        // chose, without which the body could not be split.
        QNetworkReply *reply = network_.post(
            request(QStringLiteral("/usercenter/update/avatar"), {}, createSignHeader(token_storage::getToken())),
            multipart);
        // Qt reads the parts while it sends, so the multipart must live as long as the reply; as
        // its child it is freed with it.
        multipart->setParent(reply);
        return finish(reply, owner);
    });
}

QCoro::Task<QJsonValue> HttpService::finish(QNetworkReply *rawReply, RequestOwner owner) {
    // Owned from the first line, so the reply is released on return and on every throw below.
    const OwnedReply reply(rawReply);
    abortWhenOwnerGoes(reply.get(), owner);
    const int status = co_await finishedStatus(reply.get(), {connectTimeoutMs, receiveTimeoutMs});
    // Must come before the error test: an aborted reply also carries an error and would raise a
    // network toast for a screen that has closed.
    if (wasCancelled(*reply))
        throw RequestFailed("cancelled: the app or the screen closed");
    // A time-out arrives here as an error, because finishedStatus aborts the reply; a 3xx status
    // can arrive without one, so the range is checked as well.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        failTransport(*reply, status);
        throw RequestFailed("transport failure");
    }
    co_return intercept(reply->readAll());
}

void HttpService::failTransport(const QNetworkReply &reply, int status) {
    // The path only: query values and Qt's error text (which quotes the whole URL) stay out.
    const char *error = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    trace(QStringLiteral("http: %1 %2 failed: %3 (HTTP %4)")
              .arg(reply.operation() == QNetworkAccessManager::GetOperation ? QStringLiteral("GET")
                                                                             : QStringLiteral("POST"),
                   reply.url().path(), QString::fromLatin1(error ? error : "UnknownError"), QString::number(status)));
    // This is the HTTP status. A 401 code inside the body of a 2xx reply is handled by intercept,
    // with the same result.
    if (status == 401)
        openLogin();
    else if (status == 403)
        showErrorToast(QStringLiteral("您无此访问权限"), 1);
    else
        showErrorToast(QStringLiteral("网络异常，请稍后再试"), 2);
}

// Gets only bodies of 2xx replies. Each outcome but Value tells the user first and then throws, so
// a caller that receives a value needs no check of the code.
QJsonValue HttpService::intercept(const QByteArray &body) {
    const Envelope envelope = Envelope::read(body);
    switch (envelope.outcome) {
    case Envelope::Outcome::Value:
        return envelope.value;
    case Envelope::Outcome::NotObject:
        trace(QStringLiteral("http: the reply is not a JSON object"));
        showErrorToast(QStringLiteral("网络异常，请稍后再试"), 2);
        throw RequestFailed("reply is not a JSON object");
    case Envelope::Outcome::LoggedOut:
        openLogin();
        throw RequestFailed("not logged in");
    case Envelope::Outcome::Refused:
        break;
    }
    showErrorToast(envelope.message, 2);
    throw RequestFailed("refused by the backend");
}

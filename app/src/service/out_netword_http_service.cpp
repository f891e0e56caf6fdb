/*
 * Fetches a full market-data URL and gives back decoded JSON or plain text. get starts the
 * request; finish waits for it, rules out cancellation and failure in that order, and lets the
 * content type decide the form of the value. The origins set by init are only stored here: get
 * does not consult them.
 */
#include "service/out_netword_http_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "build_settings.h"
#include "registry.h"
#include "service/market_replies.h"
#include "service/network_reply.h"
#include "service/request_failed.h"
#include "utils/request_owner.h"

namespace {

// Matches in any letter case and with a charset after the type; a reply without the header counts
// as text.
bool declaresJson(const QNetworkReply &reply) {
    return reply.header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("json"),
                                                                                Qt::CaseInsensitive);
}

// What went wrong, in words fit for the search page's "Error: …" line.
std::string failureText(const QNetworkReply &reply, int status) {
    // An HTTP error status also sets a Qt error, so the more exact status is reported first.
    // Status 0 means no HTTP answer and falls through.
    if (status != 0 && (status < 200 || status > 299))
        return "HTTP " + std::to_string(status);
    // finish has already thrown for replies cancelled by their owner, so a cancelled one here ran
    // out of time.
    if (reply.error() == QNetworkReply::OperationCanceledError  // our connect timer or the transfer time-out
        || reply.error() == QNetworkReply::TimeoutError)
        return "the market-data service did not answer in time";
    // Qt quotes the URL in some error texts; keep the query (it carries the token) out of them.
    QString text = reply.errorString();
    text.replace(reply.url().toString(), reply.url().toString(QUrl::RemoveQuery));
    return text.toStdString();
}

}  // namespace

void OutNetwordHttpService::init() {
    // The order must match the fields of MarketOrigins; all four are QString, so a swap would
    // still compile.
    origins_ = {QString::fromUtf8(build_settings::marketQuoteOrigin),
                QString::fromUtf8(build_settings::marketHistoryOrigin),
                QString::fromUtf8(build_settings::marketDatacenterOrigin),
                QString::fromUtf8(build_settings::marketSearchOrigin)};
}

OutNetwordHttpService::~OutNetwordHttpService() { cancelAll(network_); }

OutNetwordHttpService &OutNetwordHttpService::getHttp() { return Registry::find<OutNetwordHttpService>(); }

QCoro::Task<QJsonValue> OutNetwordHttpService::get(QString url) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("User-Agent", userAgent);
    // get is not a coroutine, so the owner is taken during the call itself, before any waiting.
    return finish(network_.get(request), RequestOwner::current());
}

QCoro::Task<QJsonValue> OutNetwordHttpService::finish(QNetworkReply *rawReply, RequestOwner owner) {
    const OwnedReply reply(rawReply);
    abortWhenOwnerGoes(reply.get(), owner);
    const int status = co_await finishedStatus(reply.get(), {connectTimeoutMs, receiveTimeoutMs});
    // Checked first because a cancelled reply would otherwise be described as a time-out by
    // failureText.
    if (wasCancelled(*reply))
        throw RequestFailed("cancelled: the app or the screen closed");
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw RequestFailed(failureText(*reply, status));
    const QByteArray body = reply->readAll();
    if (declaresJson(*reply))
        co_return market_replies::decodeJson(body);
    // Left undecoded; the readers for hosts that label JSON as text decode it themselves.
    co_return QJsonValue(QString::fromUtf8(body));
}


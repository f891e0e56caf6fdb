#include "service/network_reply.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include "utils/request_owner.h"
#include "utils/trace.h"

namespace {

constexpr char cancelledProperty[] = "lanxiCancelled";

void cancel(QNetworkReply *reply) {
    if (reply->isFinished())
        return;
    reply->setProperty(cancelledProperty, true);
    reply->abort();
}

}  // namespace

QCoro::Task<int> finishedStatus(QNetworkReply *reply, ReplyTimeouts timeouts) {
    // The clock runs only once a connection is being made: a request that waits in Qt's queue for
    // one of its six connections per host is not late, and one that goes out on a reused
    // connection starts at its first byte sent. From then on each sign of life restarts it.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const auto alive = [&timer, timeouts] { timer.start(timeouts.receiveMs); };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &timer,
                     [&timer, timeouts] { timer.start(timeouts.connectMs); });
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, alive);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [alive](qint64 sent, qint64) {
        if (sent > 0)
            alive();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, alive);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, alive);
    if (!reply->isFinished())
        co_await reply;
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void cancelAll(QNetworkAccessManager &network) {
    for (QNetworkReply *reply : network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        cancel(reply);
}

void abortWhenOwnerGoes(QNetworkReply *reply, const RequestOwner &owner) {
    const auto abort = [reply] {
        // The path only: a market query carries its token.
        trace(QStringLiteral("http: %1 aborted: its screen closed").arg(reply->url().path()));
        cancel(reply);
    };
    if (owner.gone())
        abort();
    else if (QObject *screen = owner.object())
        QObject::connect(screen, &QObject::destroyed, reply, abort);
}

bool wasCancelled(const QNetworkReply &reply) { return reply.property(cancelledProperty).toBool(); }

#include "service/network_reply.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

namespace {
constexpr char cancelledProperty[] = "lanxiCancelled";
}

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
    for (QNetworkReply *reply : network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (reply->isFinished())
            continue;
        reply->setProperty(cancelledProperty, true);
        reply->abort();
    }
}

bool wasCancelled(const QNetworkReply &reply) { return reply.property(cancelledProperty).toBool(); }

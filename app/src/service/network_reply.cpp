#include "service/network_reply.h"

#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

QCoro::Task<int> finishedStatus(QNetworkReply *reply, int connectTimeoutMs) {
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    connectTimer.start(connectTimeoutMs);
    co_await reply;
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

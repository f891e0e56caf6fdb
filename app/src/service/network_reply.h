#pragma once

#include <QNetworkReply>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

#include "utils/delete_later.h"

class QNetworkAccessManager;
class RequestOwner;

using OwnedReply = std::unique_ptr<QNetworkReply, DeleteLater>;

struct ReplyTimeouts {
    int connectMs;  // from the start of the connection to the first byte of the request sent
    int receiveMs;  // from then on, the longest silence in either direction
};

// Waits until `reply` has finished and gives its HTTP status (0 when there is none). Qt has no
// connect time-out of its own, and its transfer time-out runs while a request still waits in the
// queue for a connection, so both are kept here; a reply that runs out of either is aborted.
QCoro::Task<int> finishedStatus(QNetworkReply *reply, ReplyTimeouts timeouts);

// Aborts every reply of `network` still out, as its service goes away: each waiting operation
// ends (and frees its coroutine) instead of waiting for the life of the app on a deleted reply.
void cancelAll(QNetworkAccessManager &network);
// Aborts `reply` as cancelled once the screen it was sent for has gone (at once if it already has).
void abortWhenOwnerGoes(QNetworkReply *reply, const RequestOwner &owner);
// Whether `reply` ended through cancelAll or abortWhenOwnerGoes: nobody is left to tell.
bool wasCancelled(const QNetworkReply &reply);

#pragma once

#include <QNetworkReply>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

#include "utils/delete_later.h"


using OwnedReply = std::unique_ptr<QNetworkReply, DeleteLater>;

// Waits until `reply` has finished and gives its HTTP status (0 when there is none). Qt has no
// connect time-out of its own, so the reply is aborted when its request is not sent within
// `connectTimeoutMs`; the receive time-out is the manager's transfer time-out.
QCoro::Task<int> finishedStatus(QNetworkReply *reply, int connectTimeoutMs);

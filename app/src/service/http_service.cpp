#include "service/http_service.h"

void HttpService::init(const QString &baseUrl) {
    baseUrl_ = QUrl(baseUrl);
    network_.setTransferTimeout(receiveTimeoutMs);
}

#include "service/out_netword_http_service.h"

void OutNetwordHttpService::init() { network_.setTransferTimeout(receiveTimeoutMs); }

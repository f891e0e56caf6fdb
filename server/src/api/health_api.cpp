#include "api/health_api.h"

#include "http/router.h"
#include "store/database_probe.h"

void HealthApi::registerRoutes(Router& router, const std::string& prefix) {
    router.add("GET", prefix + "/health", [this](const Request& r) { return health(r); },
               RouteOptions{.signedRequest = false});
}

Reply HealthApi::health(const Request&) {
    if (database_.reachable()) {
        return Reply::ok();
    }
    // The status line carries the outcome: a balancer's check reads it, not the envelope.
    Reply unavailable = Reply::error(503, "服务繁忙，请稍后再试");
    unavailable.httpStatus = 503;
    return unavailable;
}

#include "api/health_api.h"

#include "http/router.h"
#include "store/database_probe.h"

void HealthApi::registerRoutes(Router& router, const std::string& prefix) {
    router.add("GET", prefix + "/health", [this](const Request& r) { return health(r); },
               RouteOptions{.signedRequest = false, .outsideQueue = true});
}

Reply HealthApi::health(const Request&) {
    if (database_.reachable()) {
        return Reply::ok();
    }
    // The status line carries the outcome: a balancer's check reads it, not the envelope.
    return Reply::unavailable();
}

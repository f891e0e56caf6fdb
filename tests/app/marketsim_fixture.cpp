/*
 * Runs the simulator as a child process and steers it over its own HTTP port. The constructor
 * returns only once the child listens, so the base URL and port that the other methods read are
 * known by then. Faults are posted to and deleted from one control path.
 */
#include "marketsim_fixture.h"

#include <stdexcept>

#include "registry.h"
#include "service/out_netword_http_service.h"

MarketsimFixture::MarketsimFixture(const char *now) : dir_("lanxi-marketsim-") {
    process_ = std::make_unique<ChildProcess>(marketsimProgram(),
                                              std::vector<std::string>{"--listen", "127.0.0.1:0", "--now", now},
                                              std::vector<std::string>{}, dir_.path());
    process_->waitUntilListening();
}

void MarketsimFixture::registerService() const {
    auto service = std::make_unique<OutNetwordHttpService>();
    service->init();
    service->setOrigins({origin(), origin(), origin(), origin()});
    Registry::put(std::move(service));
}

QString MarketsimFixture::origin() const { return QString::fromStdString(process_->baseUrl()); }

void MarketsimFixture::inject(const char *path, const char *kind, int ms, int count) const {
    // A delay of 0 or less goes out as 1, so the default ms = 0 is sent as 1.
    const nlohmann::json fault{{"path", path}, {"kind", kind}, {"ms", ms > 0 ? ms : 1}, {"count", count}};
    const HttpResponse response = HttpClient(process_->port()).post("/_sim/faults", fault.dump());
    if (response.status != 200)
        throw std::runtime_error("the simulator refused a fault: " + response.body);
}

void MarketsimFixture::clearFaults() const { HttpClient(process_->port()).request("DELETE", "/_sim/faults", {}, {}); }

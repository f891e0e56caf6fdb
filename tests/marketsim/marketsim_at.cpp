/*
 * Starts a simulator process for a test and talks to it over HTTP, and builds the request targets
 * that the tests send. The builders return only path and query, which go to get() or getJson()
 * unchanged.
 */
#include "marketsim_at.h"

#include <stdexcept>

namespace {

// Fixed digits stand in for the time since the epoch: the simulator must not care about them.
const std::string millis = "1709692800123";
// The same moment as above with three more digits; price() and suggestions() use this longer form.
const std::string micros = "1709692800123456";

} // namespace

// The members are initialised in declaration order, and each needs the one before: the process
// runs in the directory, and the client is built from what waitUntilListening() returns. Port 0
// lets the system pick a free port, so several simulators can run side by side.
MarketsimAt::MarketsimAt(const std::string& now)
    : dir_("lanxi-marketsim-"),
      process_(marketsimProgram(), {"--listen", "127.0.0.1:0", "--now", now}, {}, dir_.path()),
      client_(process_.waitUntilListening()) {}

nlohmann::json MarketsimAt::getJson(const std::string& target) const {
    const HttpResponse response = client_.get(target);
    if (response.status != 200) {
        // The body goes into the message because the simulator explains its refusals there.
        throw std::runtime_error("GET " + target + " answered " + std::to_string(response.status) + ": " +
                                 response.body);
    }
    return nlohmann::json::parse(response.body);
}

// Hands back the status without throwing, so each test asserts it.
int MarketsimAt::addFault(const nlohmann::json& fault) const {
    return client_.post("/_sim/faults", fault.dump()).status;
}

namespace client_request {

std::string quotes(const std::string& secids) {
    return "/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=" + secids + "&_=" + millis;
}

std::string turnover() {
    return "/api/qt/ulist.np/get?fltt=2&secids=1.000001,0.399001&fields=f1,f2,f3,f4,f6,f12,f13,f104,f105,f106&_=" +
           millis;
}

std::string fundFlows() {
    return "/api/qt/stock/fflow/kline/get?lmt=0&klt=1&secid=1.000001&secid2=0.399001&fields1=f1,f2,f3,f7&fields2="
           "f51,f52,f53,f54,f55,f56,f57,f58,f59,f60,f61,f62,f63&_=" +
           millis;
}

// Here the key is followed directly by the digits, with no equals sign.
std::string price(const std::string& secid) {
    return "/api/qt/stock/get?invt=2&fltt=1&fields=f59%2Cf58%2Cf57%2Cf43%2Cf600&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4"
           "&wbp2u=%7C0%7C0%7C0%7Cweb&secid=" +
           secid + "&_" + micros;
}

std::string dailyKlines(const std::string& secid, const std::string& begin, const std::string& end, int limit) {
    return "/api/qt/stock/kline/get?secid=" + secid +
           "&ut=7e31c0b9d24a58f6e0c1b7a3d9f2e6c4&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6&fields2=f51%2Cf52%2Cf53%2Cf54%2C"
           "f55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61&klt=101&fqt=1&beg=" +
           begin + "&end=" + end + "&lmt=" + std::to_string(limit) + "&_=" + millis;
}

std::string northbound() {
    return "/api/data/v1/get?sortColumns=TRADE_DATE&sortTypes=-1&pageSize=100&pageNumber=1&reportName="
           "RPT_MUTUAL_DEALHISTORY_NEW&columns=ALL&source=WEB&client=WEB&filter=(MUTUAL_TYPE%3D%22005%22)&_" +
           millis;
}

// The caller must percent-encode the input; it is inserted as it is.
std::string suggestions(const std::string& encodedInput) {
    return "/api/suggest/get?type=14&token=&markettype=&mktnum=&jys=&classify=&securitytype=&status=&count=100&input=" +
           encodedInput + "&_=" + micros;
}

} // namespace client_request

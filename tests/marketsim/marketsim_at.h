#pragma once

#include "test_services.h"

#include <nlohmann/json.hpp>

#include <string>

// One lanxi-marketsim process on an ephemeral loopback port with its clock fixed at `now`
// ("yyyy-MM-dd HH:mm"), so replies can be asserted for a known trading minute.
class MarketsimAt {
public:
    explicit MarketsimAt(const std::string& now);

    HttpResponse get(const std::string& target) const { return client_.get(target); }
    // GET that must answer 200 with a JSON body; the decoded body.
    nlohmann::json getJson(const std::string& target) const;
    // Adds a fault through the control path; the reply's status.
    int addFault(const nlohmann::json& fault) const;
    std::uint16_t port() const { return process_.port(); }

private:
    TempDir dir_;
    ChildProcess process_;
    HttpClient client_;
};

// The request texts of the market data client, with `secids`/`secid`/`input` etc. in place and
// both forms of the cache-busting key as the client writes them.
namespace client_request {

std::string quotes(const std::string& secids);
std::string turnover();
std::string fundFlows();
std::string price(const std::string& secid);
std::string dailyKlines(const std::string& secid, const std::string& begin, const std::string& end, int limit);
std::string northbound();
std::string suggestions(const std::string& encodedInput);

} // namespace client_request

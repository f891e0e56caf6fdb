#pragma once

#include <string>

class Router;
class StrategyStore;
struct Reply;
struct Request;

// "/touzi/celue/…": the strategies and each one's detail. The detail sends what the strategy job
// stored, or the empty forms before its first run; a request never computes a strategy. Open to
// visitors: signed requests, no login.
class StrategyApi {
public:
    explicit StrategyApi(const StrategyStore& results) : results_(results) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply query(const Request& request);
    Reply detail(const Request& request);

private:
    const StrategyStore& results_;
};

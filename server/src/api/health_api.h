#pragma once

#include <string>

class DatabaseProbe;
class Router;
struct Reply;
struct Request;

// GET "<prefix>/health" for load balancers: HTTP 200 while this instance reaches its database,
// HTTP 503 while it does not, so that the balancer stops sending it requests it could not answer.
// Unsigned and without login, since a balancer's check can do neither; the reply says nothing
// about why the database is out of reach. It runs outside the worker queue, so that a queue that
// is briefly full never takes the instance out.
class HealthApi {
public:
    explicit HealthApi(DatabaseProbe& database) : database_(database) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply health(const Request& request);

private:
    DatabaseProbe& database_;
};

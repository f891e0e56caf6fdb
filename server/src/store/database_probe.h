#pragma once

class Database;

// Whether the database answers at all, for the load balancer's health check.
class DatabaseProbe {
public:
    explicit DatabaseProbe(Database& database) : database_(database) {}

    // True when a trivial query succeeds on a pooled session (reconnecting it if needed); false
    // when the database cannot be reached or fails the query.
    bool reachable();

private:
    Database& database_;
};

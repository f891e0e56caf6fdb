#pragma once

#include "temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

// A loopback port nobody listens on now, for a program that cannot report the port it chose
// itself; it takes the port a moment later.
std::uint16_t freeLoopbackPort();

// A PostgreSQL cluster of one test's own, in a temporary folder on a free loopback port, for tests
// that stop and start the database under a running server: the shared test cluster must stay up
// for the tests running beside them. Runs as the postgres user when the test runs as root, since
// PostgreSQL refuses root.
class PgCluster {
public:
    // False when PostgreSQL 15's programs are not installed.
    static bool available();

    // initdb and start; `settings` are extra "name=value" server settings.
    explicit PgCluster(const std::vector<std::string>& settings = {});
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A fast shutdown: the server cuts every open connection and stops.
    void stop();
    // Starts it again on the same port and data; returns once it accepts connections.
    void start();

    // "postgresql://…/postgres", for PgDatabase.
    std::string url() const;
    // The server's log so far.
    std::string log() const;

private:
    void run(const std::string& tool, const std::vector<std::string>& args) const;

    TempDir dir_;
    bool asPostgres_;
    std::vector<std::string> settings_;
    std::uint16_t port_ = 0;
    std::string password_;
    bool running_ = false;
};

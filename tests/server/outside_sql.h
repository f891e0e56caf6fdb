#pragma once

#include <string>

// Runs `sql` on the server's database ("sqlite:PATH" or a PostgreSQL URL) through a connection of
// the test's own, with each database's own client library. Throws std::runtime_error on failure.
void executeOutside(const std::string& databaseUrl, const std::string& sql);

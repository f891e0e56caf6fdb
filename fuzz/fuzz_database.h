#pragma once

#include "store/database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// A server data folder with a migrated SQLite database, removed when it goes. It holds the demo
// user, without staff rights, so that no input can start a job, and the demo index universe.
class FuzzDatabase {
public:
    FuzzDatabase();
    ~FuzzDatabase();
    FuzzDatabase(const FuzzDatabase&) = delete;
    FuzzDatabase& operator=(const FuzzDatabase&) = delete;

    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::string url() const { return "sqlite:" + (dataDir_ / "lanxi.db").string(); }
    Database& database() { return *database_; }
    std::int64_t demoUserId();

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Database> database_;
};

// The present moment as a request's "time" header gives it: milliseconds since 1970.
std::string nowMillisText();

#pragma once

#include "test_services.h"

#include "store/database.h"
#include "store/index_price_store.h"
#include "store/job_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

// A fresh database for a test: SQLite in a temporary folder, or a new PostgreSQL database in the
// cluster named by LANXI_TEST_PG when the parameter is "postgresql" (skipped when it is unset).
class JobDatabaseTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    // A pool of its own on the database, migrated: what one server instance would have.
    std::unique_ptr<Database> openDatabase() const;
    const std::string& databaseUrl() const { return databaseUrl_; }
    const std::filesystem::path& root() const { return root_->path(); }

private:
    std::unique_ptr<PgDatabase> pg_;  // first: dropped after everything on it
    std::unique_ptr<TempDir> root_;
    std::string databaseUrl_;
};

// A real lanxi-marketsim and the database for lanxi-server processes started on them, with the
// first indices of the demo data imported; and the stores to read what the servers wrote.
class PriceFetchTest : public JobDatabaseTest {
protected:
    static constexpr const char* job = "index-prices";

    void SetUp() override;

    // Loads `count` indices of the demo data set from its `first` on, through `lanxi-server import
    // indices`: the universe is then these alone.
    void importIndices(int first, int count);
    // A server in development mode on the database, fetching from the simulator; started, not yet
    // listening.
    std::unique_ptr<ChildProcess> launchServer(std::vector<std::string> extraArgs = {});
    // The same, once it listens.
    std::unique_ptr<ChildProcess> startServer(std::vector<std::string> extraArgs = {});
    // Waits for the server's log line of the `nth` ended run of the job (from 1) and returns it.
    std::string awaitRunEnd(ChildProcess& server, int nth);
    // Spoils the next replies of the daily kline path: {"kind": …, "ms": …} each.
    void queueFaults(const std::vector<nlohmann::json>& faults);

    // The index universe's price securities; the job may fetch others besides.
    std::vector<std::string> securityIds() { return prices_->securityIds(); }
    // The daily-kline requests the simulator received from servers since it was last told to
    // forget them (the test's own requests carry no cache-busting value and are left out).
    std::vector<nlohmann::json> serverRequests();
    std::set<std::string> requestedSecurities();
    void forgetRequests();
    std::vector<DailyClose> storedCloses(const std::string& secid) { return prices_->closes(secid, "", ""); }
    // The simulator's own closes of `secid` from 2010 to today, as the price table should hold them.
    std::vector<DailyClose> simulatorCloses(const std::string& secid);
    std::vector<JobRunRecord> runs(const std::string& name = job) { return jobs_->recentRuns(name, 100); }
    HttpClient& simulator() { return *simulatorHttp_; }

private:
    std::unique_ptr<ChildProcess> marketsim_;
    std::unique_ptr<HttpClient> simulatorHttp_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<IndexPriceStore> prices_;
    std::unique_ptr<JobStore> jobs_;
};

// Two closes lists are equal date by date and value by value.
void expectSameCloses(const std::vector<DailyClose>& actual, const std::vector<DailyClose>& expected,
                      const std::string& secid);

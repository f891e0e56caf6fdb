// The account totals and snapshot jobs over one heavy user (bench/data/heavy_user.h): 2,000 assets
// and 50,000 transfers, in 20 accounts and the same rows in 10. A job whose cost follows the rows
// takes about as long on both; one that reads the user's rows once per account takes twice as
// long on 20. SQLite on /dev/shm, so that the fsyncs of building the data cost nothing.

#include "data/heavy_user.h"

#include "domain/clock.h"
#include "jobs/account_snapshot_job.h"
#include "jobs/account_total_job.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"
#include "store/asset_store.h"
#include "store/database.h"
#include "store/fx_rate_store.h"
#include "store/migrations.h"
#include "store/snapshot_store.h"
#include "store/transfer_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr std::uint64_t seed = 26;

// One database holding the heavy user in `accounts` accounts, made on first use and kept for the
// process's life.
struct HeavyDatabase {
    explicit HeavyDatabase(int accounts)
        : path(std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
               ("lanxi-heavy-" + std::to_string(accounts) + ".db")),
          database((std::filesystem::remove(path), "sqlite:" + path.string()), 2), accountStore(database),
          assets(database), transfers(database), fxRates(database), totals(database), snapshots(database),
          figures(assets, transfers, fxRates) {
        migrate(database);
        makeHeavyUser(database, seed, HeavyShape{.accounts = accounts});
    }
    ~HeavyDatabase() { std::filesystem::remove(path); }

    std::filesystem::path path;
    Database database;
    AccountStore accountStore;
    AssetStore assets;
    TransferStore transfers;
    FxRateStore fxRates;
    AccountTotalStore totals;
    SnapshotStore snapshots;
    AccountFigures figures;
    Clock clock;
};

HeavyDatabase& heavy(int accounts) {
    static std::map<int, std::unique_ptr<HeavyDatabase>> made;
    auto& slot = made[accounts];
    if (!slot) {
        slot = std::make_unique<HeavyDatabase>(accounts);
    }
    return *slot;
}

void checked(benchmark::State& state, const JobResult& result) {
    if (!result.ok() || result.items == 0) {
        state.SkipWithError(("the run failed: " + result.error).c_str());
    }
}

void BM_AccountTotals(benchmark::State& state) {
    HeavyDatabase& data = heavy(static_cast<int>(state.range(0)));
    AccountTotalJob job(data.accountStore, data.figures, data.totals, data.clock);
    for (auto _ : state) {
        checked(state, job.run(JobContext{"manual", {}}));
    }
}

void BM_AccountSnapshots(benchmark::State& state) {
    HeavyDatabase& data = heavy(static_cast<int>(state.range(0)));
    AccountSnapshotJob job(data.accountStore, data.figures, data.fxRates, data.snapshots, data.clock);
    for (auto _ : state) {
        checked(state, job.run(JobContext{"manual", {}}));
    }
}

BENCHMARK(BM_AccountTotals)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSnapshots)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

// The scheduler's lease: of several instances on one database one runs a due job; a failed run
// is retried after growing delays, for its own time; a run whose holder stopped extending its
// lease is taken over once the lease expires, also when the holder was a real server killed
// mid-run; and every job of two real servers on one database runs once.

#include "price_fetch_fixture.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "jobs/scheduler.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A job due since midnight whose runs count themselves and wait until the test lets them end.
// Destroying it lets a waiting run end, so that a failed assertion does not leave a scheduler
// waiting for ever; declare it after the schedulers, which then outlive it safely (the runs hold
// their state).
class ProbeJob {
public:
    ~ProbeJob() { release(); }

    Job job() {
        return Job{"probe", Schedule::daily(0, 0), [state = state_](const JobContext&) {
                       ++state->runs;
                       state->released.wait();
                       return JobResult{1, 0, {}};
                   }};
    }
    void release() {
        if (!state_->releasedOnce.exchange(true)) {
            state_->release.set_value();
        }
    }
    int runs() const { return state_->runs; }

private:
    struct State {
        std::atomic<int> runs{0};
        std::atomic<bool> releasedOnce{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One server instance as far as jobs go: its own pool on the shared database, its clock.
struct Instance {
    Instance(std::unique_ptr<Database> db, std::chrono::seconds clockOffset)
        : database(std::move(db)), store(*database), clock(clockOffset), scheduler(store, clock) {}

    std::unique_ptr<Database> database;
    JobStore store;
    Clock clock;
    Scheduler scheduler;
};

using SchedulerLeaseTest = JobDatabaseTest;

TEST_P(SchedulerLeaseTest, TwoInstancesRunADueJobOnce) {
    Instance a(openDatabase(), 0s);
    Instance b(openDatabase(), 0s);
    ProbeJob probe;
    a.scheduler.add(probe.job());
    b.scheduler.add(probe.job());

    // Both look at the same moment; one claim wins.
    std::latch together(2);
    std::jthread first([&] { together.arrive_and_wait(); a.scheduler.tick(); });
    std::jthread second([&] { together.arrive_and_wait(); b.scheduler.tick(); });
    first.join();
    second.join();
    // While the run goes on, neither can start another, by hand either.
    EXPECT_FALSE(a.scheduler.trigger("probe"));
    EXPECT_FALSE(b.scheduler.trigger("probe"));
    probe.release();
    a.scheduler.waitIdle();
    b.scheduler.waitIdle();
    EXPECT_EQ(probe.runs(), 1);

    // The scheduled time is done for every instance.
    a.scheduler.tick();
    b.scheduler.tick();
    a.scheduler.waitIdle();
    b.scheduler.waitIdle();
    EXPECT_EQ(probe.runs(), 1);
    const auto runs = a.store.recentRuns("probe", 10);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].trigger, "schedule");
    EXPECT_EQ(runs[0].result, "ok");
    EXPECT_EQ(runs[0].items, 1);
    EXPECT_GT(runs[0].endedAt, 0);

    // By hand it runs again, beside its schedule, and the console's list shows that run.
    ASSERT_TRUE(b.scheduler.trigger("probe"));
    b.scheduler.waitIdle();
    EXPECT_EQ(probe.runs(), 2);
    const auto listed = b.scheduler.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].schedule, "每天 00:00");
    EXPECT_FALSE(listed[0].runningHere);
    ASSERT_TRUE(listed[0].lastRun);
    EXPECT_EQ(listed[0].lastRun->trigger, "manual");
    EXPECT_EQ(listed[0].lastRun->holder, b.scheduler.holder());
    EXPECT_FALSE(b.scheduler.trigger("no-such-job"));
}

// Three failures, then a success: the retries come 10, 20 and 40 minutes after the failures
// before them, each for the time of the scheduled run it retries. Steps of a few seconds around
// each due time leave room for the test's own run time.
TEST_P(SchedulerLeaseTest, AFailedRunIsRetriedAfterLongerDelaysForTheRunsOwnTime) {
    std::mutex mutex;
    std::vector<std::int64_t> times;
    Job flaky{"flaky", Schedule::weekly(std::chrono::weekday{localDate(Clock().now())}, 0, 0),
              [&](const JobContext& context) {
                  const std::lock_guard lock(mutex);
                  times.push_back(context.time);
                  return times.size() <= 3 ? JobResult{2, 1, "行情服务无应答\njob flaky: run 9 ok"} : JobResult{3, 0, {}};
              }};
    flaky.retryAfter = 600s;
    const auto stepAt = [&](std::chrono::seconds offset) {
        Instance instance(openDatabase(), offset);
        instance.scheduler.add(flaky);
        instance.scheduler.tick();
        instance.scheduler.waitIdle();
        const std::lock_guard lock(mutex);
        return times.size();
    };
    EXPECT_EQ(stepAt(0s), 1u);
    EXPECT_EQ(stepAt(590s), 1u) << "not yet due";
    EXPECT_EQ(stepAt(610s), 2u);
    EXPECT_EQ(stepAt(610s + 1190s), 2u);
    EXPECT_EQ(stepAt(610s + 1210s), 3u);
    EXPECT_EQ(stepAt(1820s + 2390s), 3u);
    EXPECT_EQ(stepAt(1820s + 2410s), 4u);
    EXPECT_EQ(stepAt(1820s + 2410s + 7200s), 4u) << "done: nothing more to retry";

    Instance reader(openDatabase(), 0s);
    reader.scheduler.add(flaky);
    const auto runs = reader.store.recentRuns("flaky", 10);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].result, "ok");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].trigger, "retry");
        EXPECT_EQ(times[i + 1], times[0]) << "retry " << i + 1 << " stands for the scheduled run";
    }
    EXPECT_EQ(runs[3].trigger, "schedule");
    EXPECT_EQ(runs[3].result, "failed");
    EXPECT_EQ(runs[3].failures, 1);
    // What the job said stays on one line: no forged run end.
    EXPECT_EQ(runs[3].error, "行情服务无应答\\njob flaky: run 9 ok");
    EXPECT_EQ(times[0], Schedule::weekly(std::chrono::weekday{localDate(Clock().now())}, 0, 0).latestAtOrBefore(Clock().now()));
}

TEST_P(SchedulerLeaseTest, ALeaseNotExtendedIsTakenOverOnceItExpires) {
    Instance holder(openDatabase(), 0s);
    ProbeJob stuck;
    holder.scheduler.add(stuck.job());
    holder.scheduler.tick();  // claims with the default 60 s lease, and is never stepped again

    std::atomic<int> takeovers{0};
    const Job takeover{"probe", Schedule::daily(0, 0), [&takeovers](const JobContext&) {
                           ++takeovers;
                           return JobResult{1, 0, {}};
                       }};
    Instance soon(openDatabase(), 30s);
    Instance afterExpiry(openDatabase(), 61s);
    soon.scheduler.add(takeover);
    afterExpiry.scheduler.add(takeover);
    soon.scheduler.tick();
    soon.scheduler.waitIdle();
    EXPECT_EQ(takeovers, 0);
    afterExpiry.scheduler.tick();
    afterExpiry.scheduler.waitIdle();
    EXPECT_EQ(takeovers, 1);

    const auto runs = soon.store.recentRuns("probe", 10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].result, "ok");
    EXPECT_EQ(runs[0].holder, afterExpiry.scheduler.holder());
    EXPECT_EQ(runs[1].result, "abandoned");
    EXPECT_EQ(runs[1].holder, holder.scheduler.holder());
}

INSTANTIATE_TEST_SUITE_P(Db, SchedulerLeaseTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

using KilledServerTest = PriceFetchTest;

TEST_P(KilledServerTest, ARunKilledMidwayRunsAgainOnceItsLeaseExpires) {
    importIndices(0, 2);
    // The first security's first stretch is slow, so the run is under way when its server dies.
    queueFaults({{{"kind", "slow"}, {"ms", 3000}}});
    {
        const auto killed = startServer();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (killed->standardError().find("job index-prices: run 1 started") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        killed->stop(SIGKILL);
    }
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs().front().result, "running");

    // Another instance after the 60 s lease: the scheduled time still undone, it runs the job.
    const auto next = startServer({"--dev-clock-offset", "61"});
    const std::string line = awaitRunEnd(*next, 1);
    EXPECT_NE(line.find(" ok: "), std::string::npos) << next->standardError();
    const auto after = runs();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].trigger, "schedule");
    EXPECT_EQ(after[0].result, "ok");
    EXPECT_EQ(after[1].result, "abandoned");
    for (const std::string& secid : requestedSecurities()) {
        expectSameCloses(storedCloses(secid), simulatorCloses(secid), secid);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, KilledServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

using TwoServersTest = PriceFetchTest;

// Two servers started together on one fresh database, where no job has run yet: every job is due
// in both at once, and each scheduled run happens once, in one of them.
TEST_P(TwoServersTest, EveryScheduledRunHappensOnceInOneOfThem) {
    importIndices(0, 2);
    auto first = launchServer();
    auto second = launchServer();
    first->waitUntilListening();
    second->waitUntilListening();
    const std::vector<std::string> jobs{"index-prices", "strategies",     "fx-rates",      "china-prices",
                                        "usa-prices",   "account-totals", "account-snapshots"};
    const auto ended = [&] {
        return std::all_of(jobs.begin(), jobs.end(), [&](const std::string& name) {
            const auto done = runs(name);
            return !done.empty() && done.front().endedAt > 0;
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(ended()) << first->standardError() << second->standardError();
    const std::string logs = first->standardError() + second->standardError();
    for (const std::string& name : jobs) {
        // Start-up refreshes (the FX rates, the index prices) are each instance's own.
        auto done = runs(name);
        std::erase_if(done, [](const JobRunRecord& run) { return run.trigger == "startup"; });
        ASSERT_EQ(done.size(), 1u) << name;
        EXPECT_EQ(done.front().trigger, "schedule") << name;
        const std::regex started("job " + name + R"(: run \d+ started \(schedule\))");
        const auto starts = std::distance(std::sregex_iterator(logs.begin(), logs.end(), started), std::sregex_iterator());
        EXPECT_EQ(starts, 1) << name << " started in the logs:\n" << logs;
    }
}

// The database several instances share in production.
INSTANTIATE_TEST_SUITE_P(Db, TwoServersTest, ::testing::Values("postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

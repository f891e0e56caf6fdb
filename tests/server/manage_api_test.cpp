// The administration console's calls: staff only, the dashboard's texts and counts, and jobs
// started by hand, a second start while one runs being queued once, in the scheduler itself and
// over HTTP against a slow market-data service.

#include "jizhang_fixture.h"
#include "price_fetch_fixture.h"

#include "domain/clock.h"
#include "jobs/scheduler.h"
#include "seed/demo_user.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <semaphore>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The access test posts to these paths twice, first as a user who is not staff and then as a
// visitor. A new staff path is left out of that check until it is added here.
const std::vector<std::string> managePaths{
    "/manage/dashbord",
    "/manage/currency/update",
    "/manage/assets/update_china_price",
    "/manage/assets/update_usa_price",
    "/manage/account/update_total",
    "/manage/account/add_shouyi_data",
};

// A job whose runs wait until the test lets each one end, and note whether two ever overlapped.
class GatedJob {
public:
    // Lets go of runs still waiting at the gate when a failed ASSERT leaves the test early. In the
    // tests the gate is declared after the instances, so it is destroyed first and a blocked run
    // can end before its scheduler is torn down.
    ~GatedJob() { state_->gate.release(100); }

    // The lambda copies the shared pointer, so the jobs handed to two schedulers count in one
    // State. That is how an overlap between instances is noticed, and why a run may still use the
    // gate once the GatedJob itself is gone.
    Job job() const {
        return Job{"gated", Schedule::daily(0, 0), [state = state_](const JobContext&) {
                       // The post-increment yields the count before this run: 0 for a run on its
                       // own, 1 for one that begins while another is still at the gate. The flag
                       // is not cleared again, so one overlap at any moment fails the test at its
                       // end.
                       if (state->running++ > 0) {
                           state->overlapped = true;
                       }
                       state->gate.acquire();
                       --state->running;
                       return JobResult{1, 0, {}};
                   }};
    }
    // The semaphore keeps the permit, so this may be called before the run has reached the gate:
    // the run then passes straight through. One call lets one run end.
    void endOneRun() { state_->gate.release(); }
    bool overlapped() const { return state_->overlapped; }

private:
    struct State {
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        // The maximum leaves ample room for the destructor's 100 permits on top of those the tests
        // release, since releasing past the maximum is undefined.
        std::counting_semaphore<1000> gate{0};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One server's share of the job machinery over its own database connection. Two of these on the
// same database stand for two servers. The order of the members matters: the store is built from
// the database and the scheduler from the store and clock, and destruction runs the other way, so
// the scheduler goes first.
struct Instance {
    explicit Instance(std::unique_ptr<Database> db) : database(std::move(db)), store(*database), scheduler(store, clock) {}

    std::unique_ptr<Database> database;
    JobStore store;
    Clock clock;
    Scheduler scheduler;
};

using ManualStartTest = JobDatabaseTest;
using Start = Scheduler::ManualStart;

TEST_P(ManualStartTest, AStartDuringARunIsQueuedOnceAndRunsAfterIt) {
    Instance here(openDatabase());
    GatedJob gated;
    here.scheduler.add(gated.job());
    // Its scheduled time is done first, so that only starts by hand run it below.
    here.scheduler.tick();
    // The permit has to come before waitIdle, which would otherwise wait for a run that nothing
    // lets end.
    gated.endOneRun();
    here.scheduler.waitIdle();

    // The first start takes the idle job and holds it at the gate. The second finds it running and
    // is queued; the third finds that queue place taken and adds nothing.
    EXPECT_EQ(here.scheduler.startSoon("gated"), Start::started);
    EXPECT_EQ(here.scheduler.startSoon("gated"), Start::queued);
    EXPECT_EQ(here.scheduler.startSoon("gated"), Start::alreadyQueued);
    EXPECT_EQ(here.scheduler.startSoon("no-such-job"), Start::noSuchJob);
    EXPECT_TRUE(here.scheduler.list().front().queued);
    // Two records: the scheduled run finished above and the manual one now at the gate. A queued
    // start has no record until it runs.
    EXPECT_EQ(here.store.recentRuns("gated", 10).size(), 2u);

    gated.endOneRun();
    here.scheduler.waitIdle();
    // Finishing a run does not by itself start the queued one; a tick picks it up. It stays at the
    // gate, which lets the next two lines see it running and the queue empty.
    here.scheduler.tick();  // the queued start
    EXPECT_TRUE(here.scheduler.list().front().runningHere);
    EXPECT_FALSE(here.scheduler.list().front().queued);
    gated.endOneRun();
    here.scheduler.waitIdle();
    // Had the third start been queued too, this tick would begin a fourth run, and the list would
    // show it as running.
    here.scheduler.tick();
    EXPECT_FALSE(here.scheduler.list().front().runningHere) << "the third start added nothing";
    EXPECT_FALSE(gated.overlapped());

    const auto runs = here.store.recentRuns("gated", 10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].trigger, "manual");
    EXPECT_EQ(runs[1].trigger, "manual");
    // The newest run comes first, so runs[0] is the queued start and runs[1] the one it waited
    // for. Equal times are allowed, as one may begin at the same clock reading at which the other
    // ended.
    EXPECT_GE(runs[0].startedAt, runs[1].endedAt);
}

// Both schedulers get the job from the same GatedJob, so its overlap flag covers the two instances
// together.
TEST_P(ManualStartTest, AStartWhileAnotherInstanceRunsTheJobWaitsForItsLease) {
    Instance busy(openDatabase());
    Instance idle(openDatabase());
    GatedJob gated;
    busy.scheduler.add(gated.job());
    idle.scheduler.add(gated.job());
    busy.scheduler.tick();  // the scheduled run, in the other instance

    // The idle instance runs nothing itself, yet answers queued rather than started, because the
    // run recorded in the shared database holds the job.
    EXPECT_EQ(idle.scheduler.startSoon("gated"), Start::queued);
    idle.scheduler.tick();
    EXPECT_FALSE(idle.scheduler.list().front().runningHere) << "never beside the other instance's run";
    EXPECT_TRUE(idle.scheduler.list().front().queued);

    gated.endOneRun();
    busy.scheduler.waitIdle();
    // With the other run over, the same call that did nothing before now starts the job. The two
    // records below show that the idle instance did not repeat the scheduled run: the newest is
    // manual and carries its own holder name.
    idle.scheduler.tick();
    EXPECT_TRUE(idle.scheduler.list().front().runningHere);
    gated.endOneRun();
    idle.scheduler.waitIdle();
    EXPECT_FALSE(gated.overlapped());
    const auto runs = idle.store.recentRuns("gated", 10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].trigger, "manual");
    EXPECT_EQ(runs[0].holder, idle.scheduler.holder());
}

LANXI_ON_BOTH_DATABASES(ManualStartTest);

// A user who is not staff and a visitor, over HTTP: JizhangTest's user is not the demo user.
class ManageApiTest : public JizhangTest {
protected:
    // Posts with whatever token the client holds at the time, so the test must be acting as staff.
    // A reply without a status throws at the lookup and ends the test there.
    json dashboard() {
        const json reply = api().post("/manage/dashbord");
        EXPECT_CODE(reply, 200);
        return reply.at("data").at("status");
    }
};

TEST_P(ManageApiTest, EveryPathForbidsUsersWhoAreNotStaffAndAsksVisitorsToLogIn) {
    for (const std::string& path : managePaths) {
        SCOPED_TRACE(path);
        // Sent with send rather than post so that the HTTP status can be checked beside the code
        // in the body. The two differ by case: a user who is not staff gets 403 in both, a visitor
        // gets HTTP 200 with code 401 inside.
        const HttpResponse forbidden = api().send("POST", path, "{}", "application/json");
        EXPECT_EQ(forbidden.status, 403) << forbidden.body;
        EXPECT_EQ(json::parse(forbidden.body).at("code"), 403);
    }
    useToken("");
    for (const std::string& path : managePaths) {
        SCOPED_TRACE(path);
        const HttpResponse visitor = api().send("POST", path, "{}", "application/json");
        EXPECT_EQ(visitor.status, 200);
        EXPECT_EQ(json::parse(visitor.body).at("code"), 401) << visitor.body;
    }
}

TEST_P(ManageApiTest, TheDashboardGivesATextPerJobAndTheCounts) {
    const std::string staff = login(demoTelephone).at("access_token");
    const json before = dashboard();
    // Six job texts, then three counts. The limits clean-up has a text here although no path in
    // managePaths starts it. The check is an ASSERT because the lookup after it would throw on a
    // missing member.
    for (const char* member : {"汇率", "中国场内资产价格", "美股及场外资产价格", "账户总价", "账户收益数据",
                               "限流记录清理", "用户数", "账户数", "资产数"}) {
        ASSERT_TRUE(before.contains(member)) << member << " in " << before.dump();
        EXPECT_TRUE(before.at(member).is_string()) << before.dump();
    }
    EXPECT_EQ(before.at("用户数"), "2") << "the demo user and the test's own";

    // The account has to belong to the test's own user, so the client changes over here and takes
    // the staff token back before reading the dashboard again.
    actAsOwner();
    const auto account = addAccount("券商", "1000", "CNY");
    addOtherAsset(account, "车", "1", "50000", "CNY");
    addOtherAsset(account, "房贷", "1", "-300000", "CNY");
    useToken(staff);
    const json after = dashboard();
    EXPECT_EQ(after.at("用户数"), "2");
    // Counts arrive as strings and are compared with the earlier reading, so accounts already in
    // the database do not matter. The mortgage counts as an asset in spite of its negative price.
    EXPECT_EQ(std::stoll(after.at("账户数").get<std::string>()), std::stoll(before.at("账户数").get<std::string>()) + 1);
    // The account's opening cash and the two added.
    EXPECT_EQ(std::stoll(after.at("资产数").get<std::string>()), std::stoll(before.at("资产数").get<std::string>()) + 3);
}

LANXI_ON_BOTH_DATABASES(ManageApiTest);

// The server fetching its exchange rates from a real simulator whose quotes the test slows down
// or spoils, called as the demo user, who is staff.
class ManageJobsTest : public JobDatabaseTest {
protected:
    static constexpr const char* quotePath = "/api/qt/ulist.np/get";

    // The order is fixed: the simulator must be listening before its address, on a port chosen by
    // the system, can be given to the server, and the demo user must be logged in before the
    // dashboard can be asked about the start-up runs.
    void SetUp() override {
        JobDatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before any process is started.
        if (IsSkipped()) {
            return;
        }
        marketsim_ = std::make_unique<ChildProcess>(marketsimProgram(), std::vector<std::string>{"--listen", "127.0.0.1:0"},
                                                    std::vector<std::string>{}, root());
        simulator_ = std::make_unique<HttpClient>(marketsim_->waitUntilListening());
        server_ = std::make_unique<TestServer>(databaseUrl(),
                                               std::vector<std::string>{"--market-quote-origin", marketsim_->baseUrl()});
        api_ = std::make_unique<ApiClient>(server_->port());
        api_->loginBySms(server_->dataDir(), demoTelephone);
        awaitStartupRuns();
    }

    // Every job runs once when the server starts on a new database; the price jobs ask for quotes
    // too, so the test spoils quotes only once they have all ended.
    void awaitStartupRuns() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const json status = api().post("/manage/dashbord").at("data").at("status");
            const bool busy = std::any_of(status.begin(), status.end(), [](const json& text) {
                const std::string value = text;
                // A job that has not run yet counts as busy as well, since its first run could
                // still use up a fault meant for the test. The user, account and asset counts in
                // the same object match neither text.
                return value == "从未运行" || value.find("运行中") != std::string::npos;
            });
            if (!busy) {
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        // A fatal failure during SetUp keeps the test body from running, so no test goes on with
        // start-up runs still under way.
        FAIL() << "start-up runs still going:\n" << serverLog();
    }

    ApiClient& api() { return *api_; }
    std::string serverLog() const { return server_->process().standardError(); }

    void queueQuoteFault(const json& fault) {
        json withPath = fault;
        withPath["path"] = quotePath;
        ASSERT_EQ(simulator_->post("/_sim/faults", withPath.dump()).status, 200);
    }

    // The server's log lines of the FX job's run starts and ends, in order, once `ends` runs ended.
    std::vector<std::string> awaitFxRuns(std::size_t ends) {
        // Matches a start line with its trigger, or an end line with ok or failed. The log is read
        // from its beginning each time, so the start-up run counts: waiting for one run by hand
        // means asking for 2 ends.
        static const std::regex line(R"(job fx-rates: run \d+ (started \(\w+\)|ok|failed)[^\n]*)");
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Kept in a named string because the regex iterator points into it.
            const std::string log = serverLog();
            std::vector<std::string> lines;
            std::size_t ended = 0;
            for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
                lines.push_back(it->str());
                ended += lines.back().find(" started ") == std::string::npos ? 1 : 0;
            }
            if (ended >= ends) {
                return lines;
            }
            std::this_thread::sleep_for(20ms);
        }
        // ADD_FAILURE rather than FAIL, which cannot be used in a function that returns a value.
        // The caller gets an empty list and has to check its size before indexing.
        ADD_FAILURE() << "not " << ends << " FX runs ended:\n" << serverLog();
        return {};
    }

    std::string fxStatus() {
        const json reply = api().post("/manage/dashbord");
        EXPECT_CODE(reply, 200);
        return reply.at("data").at("status").at("汇率");
    }

private:
    // Destroyed from the last to the first, so the server ends before the simulator it fetches
    // from.
    std::unique_ptr<ChildProcess> marketsim_;
    std::unique_ptr<HttpClient> simulator_;
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<ApiClient> api_;
};

TEST_P(ManageJobsTest, TwoStartsDuringASlowRunGiveTwoRunsOneAfterTheOther) {
    // The delay keeps the first run going while the two further starts and the dashboard calls are
    // made. Without it that run could be over before the second start, which would then begin at
    // once instead of being queued.
    queueQuoteFault({{"kind", "slow"}, {"ms", 3000}, {"count", 2}});
    const json first = api().post("/manage/currency/update");
    EXPECT_CODE(first, 200);
    EXPECT_EQ(first.at("message"), "任务已开始");
    // Answered while the run waits for its quotes.
    EXPECT_NE(fxStatus().find("运行中"), std::string::npos);
    const json second = api().post("/manage/currency/update");
    EXPECT_EQ(second.at("message"), "任务正在运行，本次结束后再运行一次") << second.dump();
    const json third = api().post("/manage/currency/update");
    EXPECT_EQ(third.at("message"), "任务已在排队，无需重复启动") << third.dump();
    EXPECT_NE(fxStatus().find("已排队"), std::string::npos);

    const auto lines = awaitFxRuns(3);
    ASSERT_EQ(lines.size(), 6u);
    // The start-up run, then the two by hand, each ending before the next starts.
    for (std::size_t run = 0; run < 3; ++run) {
        SCOPED_TRACE(lines[2 * run]);
        EXPECT_NE(lines[2 * run].find(" started "), std::string::npos);
        EXPECT_EQ(lines[2 * run + 1].find(" started "), std::string::npos);
    }
    EXPECT_NE(lines[2].find("(manual)"), std::string::npos);
    EXPECT_NE(lines[4].find("(manual)"), std::string::npos);
    // The time taken must be given in whole seconds. The wording for less than one second, which
    // the failed run's test also accepts, does not match here, so the last run must have been slow
    // too.
    EXPECT_TRUE(std::regex_match(fxStatus(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d · 成功 2 项 · \d+ 秒)")))
        << fxStatus();
}

TEST_P(ManageJobsTest, AFailedRunShowsItsFailuresAndReason) {
    queueQuoteFault({{"kind", "http500"}});
    EXPECT_CODE(api().post("/manage/currency/update"), 200);
    // The start-up run and this one; a failed run counts as ended.
    awaitFxRuns(2);
    const std::string status = fxStatus();
    EXPECT_TRUE(std::regex_match(status, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d · 失败 2 项：.+ · (不足 1 秒|\d+ 秒))")))
        << status;
}

// The demo user's account holding something whose value does not fit: the totals run started by
// hand succeeds, and its status names the account it skipped.
TEST_P(ManageJobsTest, ASuccessfulRunShowsTheAccountsItSkipped) {
    const json added = api().post("/jizhang/accounts/add", {{"name", "巨额"},
                                                            {"init_amount", "1"},
                                                            {"init_amount_date", "2024-01-02"},
                                                            {"init_currency", "CNY"}});
    ASSERT_CODE(added, 200);
    const std::string id = std::to_string(added.at("data").at("id").get<long long>());
    // Quantity and price are each accepted, but their product is about 10 to the power 30, far
    // past the 9.2 times 10 to the power 18 that a 64-bit integer holds. The trouble therefore
    // appears when the total is worked out, not when the asset is added.
    ASSERT_CODE(api().post("/jizhang/assets/add", {{"account_id", id},
                                                   {"s_code", "-"},
                                                   {"name", "天文数字"},
                                                   {"num", "999999999999999"},
                                                   {"item_type", 0},
                                                   {"currency", "CNY"},
                                                   {"price", "999999999999999"}}),
                200);
    EXPECT_CODE(api().post("/manage/account/update_total"), 200);
    const std::regex shown(R"(\d{4}-\d\d-\d\d \d\d:\d\d · 成功 \d+ 项，跳过 1 项：账户 )" + id +
                           " 金额过大 · .+");
    // Returns a copy of the text, as the reply it is taken from is gone when the lambda ends.
    const auto totalsStatus = [&] { return api().post("/manage/dashbord").at("data").at("status").at("账户总价"); };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The start-up run has already left a successful status without a skipped account, so the wait
    // is for the full text and not just for a success.
    while (!std::regex_match(totalsStatus().get<std::string>(), shown) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(std::regex_match(totalsStatus().get<std::string>(), shown)) << totalsStatus() << serverLog();
}

TEST_P(ManageJobsTest, EachPathStartsItsOwnJob) {
    const struct {
        const char* path;
        const char* job;
    } starts[] = {
        {"/manage/currency/update", "fx-rates"},
        {"/manage/assets/update_china_price", "china-prices"},
        {"/manage/assets/update_usa_price", "usa-prices"},
        {"/manage/account/update_total", "account-totals"},
        {"/manage/account/add_shouyi_data", "account-snapshots"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.path);
        const json reply = api().post(start.path);
        EXPECT_CODE(reply, 200);
        // The trigger is part of the pattern because the start-up run of the same job is already
        // in the log. The log is searched rather than the dashboard since the line stays there
        // even when the run is over before the first look.
        const std::regex started("job " + std::string(start.job) + R"(: run \d+ started \(manual\))");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!std::regex_search(serverLog(), started) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(std::regex_search(serverLog(), started)) << start.job;
    }
}

LANXI_ON_BOTH_DATABASES(ManageJobsTest);

} // namespace

// The weekly account snapshot job, run in this process on a server's database (both kinds) whose
// accounts, assets and transfers are entered over HTTP: what a snapshot holds, a rerun on the same
// day, accounts whose figures overflow, and the snapshots going with their account.

#include "jizhang_fixture.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "jobs/account_snapshot_job.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/fx_rate_store.h"
#include "store/snapshot_store.h"
#include "store/transfer_store.h"

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

std::string daysAgo(int days) {
    return isoDate(localDate(Clock().now()) - std::chrono::days{days});
}

// A snapshot as text: "date net_assets in out", amounts with two decimals.
std::string shown(const AccountSnapshot& snapshot) {
    return snapshot.date + " " + snapshot.netAssets.text(2) + " " + snapshot.inflow.text(2) + " " +
           snapshot.outflow.text(2);
}

class SnapshotJobTest : public JizhangTest {
protected:
    void SetUp() override {
        JizhangTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        database_ = std::make_unique<Database>(server().databaseUrl(), 2);
        accounts_ = std::make_unique<AccountStore>(*database_);
        assets_ = std::make_unique<AssetStore>(*database_);
        transfers_ = std::make_unique<TransferStore>(*database_);
        fxRates_ = std::make_unique<FxRateStore>(*database_);
        snapshots_ = std::make_unique<SnapshotStore>(*database_);
        figures_ = std::make_unique<AccountFigures>(*assets_, *transfers_, *fxRates_);
        owner_ = api().get("/usercenter/profile").at("data").at("id");
        fixRates();
    }

    // A run as the scheduler starts one, on a clock moved by `offset`: by default a second on, since
    // a run counts what was recorded before its own second. It stands for its own time unless it
    // retries a run of `runFor`.
    JobResult runJob(std::chrono::seconds offset = std::chrono::seconds{1},
                     std::optional<std::chrono::seconds> runFor = std::nullopt) {
        const Clock clock(offset);
        AccountSnapshotJob job(*accounts_, *figures_, *fxRates_, *snapshots_, clock);
        const std::int64_t time = runFor ? Clock(*runFor).now() : clock.now();
        return job.run(JobContext{runFor ? "retry" : "manual", {}, time});
    }

    std::vector<std::string> snapshotsOf(std::int64_t account) {
        std::vector<std::string> rows;
        for (const AccountSnapshot& snapshot : snapshots_->inRange(owner_, {account}, "", "")) {
            rows.push_back(shown(snapshot));
        }
        return rows;
    }

    std::unique_ptr<Database> database_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<TransferStore> transfers_;
    std::unique_ptr<FxRateStore> fxRates_;
    std::unique_ptr<SnapshotStore> snapshots_;
    std::unique_ptr<AccountFigures> figures_;
    std::int64_t owner_ = 0;
};

TEST_P(SnapshotJobTest, SnapshotsHoldNetAssetsAndTheCashRecordedSinceTheLastWeeksOnce) {
    const std::int64_t yuan = addAccount("人民币", "1000", "CNY");
    addOtherAsset(yuan, "存款", "1", "1500", "CNY");
    addOtherAsset(yuan, "信用卡", "1", "-100", "CNY");
    const std::int64_t dollar = addAccount("美元", "100", "USD");
    addOtherAsset(dollar, "现金", "2", "360", "CNY");
    addTransfer(yuan, 1, "200", "CNY");

    // Last week's run came before the transfer was recorded: each account's first snapshot holds
    // its opening alone, which is also its cash.
    JobResult result = runJob(-7 * 24h);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.items, rowCount("accounts")) << "the demo user's accounts too";
    EXPECT_EQ(snapshotsOf(yuan), std::vector<std::string>{daysAgo(7) + " 2400.00 1000.00 0.00"});
    EXPECT_EQ(snapshotsOf(dollar), std::vector<std::string>{daysAgo(7) + " 200.00 100.00 0.00"});
    // 30 recorded in the very second of that run but after it read the transfers: the next
    // snapshot counts it, rather than neither.
    const std::int64_t lastRun = *snapshots_->takenBefore(yuan, daysAgo(0));
    transfers_->add(owner_, TransferFields{yuan, 1, *Money::parse("30"), "CNY", "2024-03-04", ""}, lastRun);

    // A first snapshot today holds the opening and every transfer so far, in its own currency.
    const std::int64_t hkd = addAccount("港币", "500", "HKD");
    addTransfer(hkd, 1, "100", "HKD");
    addTransfer(hkd, 2, "46", "CNY");
    EXPECT_TRUE(runJob().ok());
    EXPECT_EQ(snapshotsOf(hkd), std::vector<std::string>{daysAgo(0) + " 500.00 600.00 50.00"});
    EXPECT_EQ(snapshotsOf(yuan).back(), daysAgo(0) + " 2400.00 230.00 0.00");

    // Run again today after more was recorded: today's snapshots stay as they are, and what was
    // recorded since goes to next week's.
    addOtherAsset(yuan, "现金", "1", "300", "CNY");
    addTransfer(yuan, 2, "50", "USD");
    addTransfer(dollar, 1, "72", "CNY");
    result = runJob();
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(snapshotsOf(yuan), (std::vector<std::string>{daysAgo(7) + " 2400.00 1000.00 0.00",
                                                           daysAgo(0) + " 2400.00 230.00 0.00"}));
    EXPECT_EQ(snapshotsOf(dollar), (std::vector<std::string>{daysAgo(7) + " 200.00 100.00 0.00",
                                                             daysAgo(0) + " 200.00 0.00 0.00"}));
    EXPECT_EQ(snapshotsOf(hkd), std::vector<std::string>{daysAgo(0) + " 500.00 600.00 50.00"});

    // Deleting an account deletes its snapshots and no other's.
    ASSERT_CODE(api().post("/jizhang/accounts/del", nlohmann::json::array({yuan})), 200);
    EXPECT_EQ(rowCount("account_snapshots", "account_id", yuan), 0);
    EXPECT_EQ(snapshotsOf(dollar).size(), 2u);
}

// Eleven accounts whose figures overflow, among the owner's others: each is skipped, the run
// succeeds with the others done and names the first ten, and the owner still sees the reason on
// the account.
TEST_P(SnapshotJobTest, AccountsWhoseFiguresAreTooLargeAreSkippedNamedAndTheRunSucceeds) {
    const std::int64_t plain = addAccount("普通", "10", "CNY");
    std::vector<std::int64_t> huge;
    for (int i = 0; i < 11; ++i) {
        huge.push_back(addAccount("巨额" + std::to_string(i), "1", "CNY"));
        addOtherAsset(huge.back(), "天文数字", "999999999999999", "999999999999999", "CNY");
    }
    const std::int64_t after = addAccount("其后", "20", "CNY");

    const JobResult result = runJob();
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.items, rowCount("accounts") - 11);
    std::string named;
    for (std::size_t i = 0; i < 10; ++i) {
        named += (i == 0 ? "" : ", ") + ("账户 " + std::to_string(huge[i]) + " 金额过大");
    }
    EXPECT_EQ(result.skipped, 11);
    EXPECT_EQ(result.skippedNote, named);
    EXPECT_TRUE(snapshotsOf(huge.front()).empty());
    EXPECT_EQ(snapshotsOf(plain), std::vector<std::string>{daysAgo(0) + " 10.00 10.00 0.00"});
    EXPECT_EQ(snapshotsOf(after), std::vector<std::string>{daysAgo(0) + " 20.00 20.00 0.00"});
    const nlohmann::json detail = api().get("/jizhang/accounts/get/" + std::to_string(huge.back()));
    EXPECT_CODE(detail, 400);
    EXPECT_EQ(detail.at("message"), "账户金额过大，无法计算");
}

// A retry of Saturday's run comes the next day: what it books is dated Saturday, and an account
// that has Saturday's snapshot keeps it. (Here the account left out on Saturday was too large.)
TEST_P(SnapshotJobTest, ARetryBooksUnderTheFailedRunsDateAndOnlyWhatItLacks) {
    const std::int64_t huge = addAccount("巨额", "1", "CNY");
    const std::int64_t tooLarge = addOtherAsset(huge, "天文数字", "999999999999999", "999999999999999", "CNY");
    const std::int64_t plain = addAccount("普通", "10", "CNY");
    EXPECT_EQ(runJob(-24h).skipped, 1);
    EXPECT_TRUE(snapshotsOf(huge).empty());
    EXPECT_EQ(snapshotsOf(plain), std::vector<std::string>{daysAgo(1) + " 10.00 10.00 0.00"});

    ASSERT_CODE(api().post("/jizhang/assets/del/" + std::to_string(huge), nlohmann::json::array({tooLarge})), 200);
    addTransfer(plain, 1, "5", "CNY");
    const JobResult retry = runJob(1s, -24h);
    EXPECT_TRUE(retry.ok()) << retry.error;
    EXPECT_EQ(snapshotsOf(huge), std::vector<std::string>{daysAgo(1) + " 1.00 1.00 0.00"});
    EXPECT_EQ(snapshotsOf(plain), std::vector<std::string>{daysAgo(1) + " 10.00 10.00 0.00"});
}

LANXI_ON_BOTH_DATABASES(SnapshotJobTest);

} // namespace

// The daily limits-prune job on both databases: rows past every window go, whatever key they
// belong to, and rows a limit still counts stay.

#include "price_fetch_fixture.h"

#include "domain/calendar_date.h"
#include "domain/clock.h"
#include "jobs/limits_prune_job.h"
#include "store/limit_records.h"
#include "store/password_failure_store.h"
#include "store/rate_limit_store.h"
#include "store/sms_code_store.h"
#include "store/soci_includes.h"

namespace {

using LimitsPruneTest = JobDatabaseTest;

long long countOf(Database& database, const std::string& table) {
    return database.run([&](Session& session) {
        long long count = 0;
        session.sql() << "SELECT COUNT(*) FROM " + table, soci::into(count);
        return count;
    });
}

TEST_P(LimitsPruneTest, TakesAwayWhatNoWindowCountsAndKeepsTheRest) {
    const auto database = openDatabase();
    RateLimitStore limits(*database);
    PasswordFailureStore failures(*database);
    SmsCodeStore codes(*database);
    const Clock clock;
    const std::int64_t now = clock.now();
    constexpr std::int64_t day = 24 * 3600;
    const std::vector<RateWindow> hourly{{3600, 100}};
    const SendLimits sends{60, day, 10};

    // Each kind of row once past the two days kept and once within them, under other keys, which
    // the limits themselves never look at again.
    for (const std::int64_t at : {now - 2 * day - 60, now - 2 * day + 60}) {
        const std::string key = std::to_string(at);
        ASSERT_TRUE(limits.admit("sms-send", "10.0.0." + key, at, hourly));
        ASSERT_TRUE(failures.claim("137" + key.substr(2), at, at - 900, 5));
        std::int64_t id = 0;
        ASSERT_EQ(codes.issue({"138" + key.substr(2), "login", "hash", at, at + 30}, sends, id),
                  SmsCodeStore::Issued::ok);
    }
    // A code sent long ago that is still good is kept.
    std::int64_t lasting = 0;
    codes.issue({"13900000000", "login", "hash", now - 3 * day, now + 60}, sends, lasting);
    // Today's and yesterday's counters are kept; the day before yesterday's goes.
    for (const int daysAgo : {0, 1, 2}) {
        limits.bumpDaily("sms-send", isoDate(localDate(now) - std::chrono::days{daysAgo}));
    }

    LimitRecords records(*database);
    LimitsPruneJob prune(records, clock);
    const JobResult result = prune.run(JobContext{"manual", {}, now});
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.items, 4);
    EXPECT_EQ(countOf(*database, "rate_events"), 1);
    EXPECT_EQ(countOf(*database, "password_failures"), 1);
    EXPECT_EQ(countOf(*database, "sms_codes"), 2);
    EXPECT_EQ(countOf(*database, "daily_counts"), 2);
    EXPECT_EQ(codes.latest("13900000000", "login")->id, lasting);
}

INSTANTIATE_TEST_SUITE_P(Db, LimitsPruneTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

// The database under faults and races: code sends racing for one number, store errors in the
// log, a PostgreSQL restart under a running server, statements prepared once per session; and
// the earlier access tokens of a login after a refresh.

#include "outside_sql.h"
#include "pg_cluster.h"
#include "server_test_base.h"

#include <libpq-fe.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <latch>
#include <regex>
#include <thread>

namespace {

using nlohmann::json;

// One PostgreSQL connection of the test's own. Throws std::runtime_error when a command fails.
class PgConnection {
public:
    explicit PgConnection(const std::string& url) : connection_(PQconnectdb(url.c_str()), &PQfinish) {}

    // The first value of the command's result, "" when it has none.
    std::string execute(const std::string& sql) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection_.get(), sql.c_str()), &PQclear);
        const auto status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(sql + ": " + PQerrorMessage(connection_.get()));
        }
        return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
    }

    // Waits, for a few seconds at most, until `count` code sends wait: for the table, or for the
    // per-number lock the server takes first (advisory, kind 1).
    void awaitQueuedSends(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::stoi(execute("SELECT count(*) FROM pg_locks WHERE NOT granted AND (relation = 'sms_codes'::regclass "
                                 "OR (locktype = 'advisory' AND classid = 1 AND objsubid = 2))")) < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection_;
};

// Calls `request` from `count` threads at once, each with a client of its own; the replies.
std::vector<json> together(std::uint16_t port, int count, const std::function<json(ApiClient&)>& request,
                           const std::string& token = {}) {
    std::vector<json> replies(count);
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            ApiClient client(port);
            client.setToken(token);
            start.arrive_and_wait();
            try {
                replies[i] = request(client);
            } catch (const std::exception& error) {
                replies[i] = {{"code", -1}, {"message", error.what()}};
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return replies;
}

long countCode(const std::vector<json>& replies, int code) {
    return std::count_if(replies.begin(), replies.end(), [code](const json& reply) { return reply.at("code") == code; });
}

std::string dump(const std::vector<json>& replies) {
    return json(replies).dump();
}

json readProfile(ApiClient& client) {
    return client.get("/usercenter/profile");
}

} // namespace

class StoreTest : public ServerTest {
protected:
    json send(ApiClient& client, const std::string& telephone) {
        return client.post("/system/sms/send?telephone=" + telephone + "&event=loginOrReg");
    }
    json loginWith(const std::string& telephone, const std::string& code) {
        return api().post("/auth/web/login",
                          {{"mobile", telephone}, {"code", code}, {"method", "1"}, {"platform", "macOS"}});
    }
};
LANXI_ON_BOTH_DATABASES(StoreTest);

TEST_P(StoreTest, ParallelSendsToOneNumberGiveOneCode) {
    const std::string number = "13800138020";
    // On PostgreSQL the sends first queue behind a lock on the table held from outside, so that
    // they reach their checks together once it is let go. (A SQLite transaction takes the write
    // lock of the file at its start, which leaves nothing to line up.)
    std::unique_ptr<PgConnection> hold;
    if (GetParam() == "postgresql") {
        hold = std::make_unique<PgConnection>(server().databaseUrl());
        hold->execute("BEGIN");
        hold->execute("LOCK TABLE sms_codes IN EXCLUSIVE MODE");
    }
    auto sending = std::async(std::launch::async, [&] {
        return together(server().port(), 8, [&](ApiClient& client) { return send(client, number); });
    });
    if (hold) {
        hold->awaitQueuedSends(3);
        hold->execute("COMMIT");
    }
    const auto replies = sending.get();
    EXPECT_EQ(countCode(replies, 200), 1) << dump(replies);
    EXPECT_EQ(countCode(replies, 429), 7) << dump(replies);

    std::ifstream outbox(server().dataDir() / "sms-outbox.txt");
    int delivered = 0;
    for (std::string telephone, code; outbox >> telephone >> code;) {
        delivered += telephone == number ? 1 : 0;
    }
    EXPECT_EQ(delivered, 1);
}

TEST_P(StoreTest, StoreErrorsAreLoggedWithoutBoundValues) {
    struct Case {
        const char* name;
        const char* breakIt;
        const char* mendIt;
        const char* logged;  // from the database's own message
        bool postgresqlOnly;
    };
    const Case cases[] = {
        {"table gone", "ALTER TABLE sms_codes RENAME TO sms_codes_away", "ALTER TABLE sms_codes_away RENAME TO sms_codes",
         "sms_codes", false},
        // PostgreSQL details the refused row, number and code hash included.
        {"row refused", "ALTER TABLE sms_codes ADD CONSTRAINT no_tries CHECK (failed_tries = 0) NOT VALID",
         "ALTER TABLE sms_codes DROP CONSTRAINT no_tries", "no_tries", true},
    };
    std::string number = "13800138030";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.postgresqlOnly && GetParam() != "postgresql") {
            continue;
        }
        number.back() += 1;
        ASSERT_CODE(send(api(), number), 200);
        const std::string code = latestSmsCode(server().dataDir(), number).value();
        // Prepares the statements of a code login, so that the break hits them with values bound.
        ASSERT_CODE(loginWith(number, code == "000000" ? "111111" : "000000"), 400);

        executeOutside(server().databaseUrl(), c.breakIt);
        EXPECT_CODE(loginWith(number, code), 500);
        executeOutside(server().databaseUrl(), c.mendIt);

        const std::string log = server().process().standardError();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find(number), std::string::npos) << log;
        EXPECT_EQ(log.find(code), std::string::npos) << log;
        EXPECT_CODE(loginWith(number, code), 200);  // nothing was spent on the failed try
    }
}

TEST_P(StoreTest, PreviousAccessTokenLastsAMinuteAfterARefresh) {
    using namespace std::chrono_literals;
    const json first = login("13800138050");
    const json second = json::parse(
        api().send("POST", "/auth/token/refresh", first.at("refresh_token").get<std::string>(), "text/plain").body);
    ASSERT_CODE(second, 200);
    const std::string previous = first.at("access_token");
    const std::string next = second.at("data").at("access_token");

    for (const auto& [offset, previousCode] : {std::pair{50s, 200}, std::pair{61s, 401}}) {
        SCOPED_TRACE(std::to_string(offset.count()) + " s after the refresh");
        restartWithClockOffset(offset);
        useToken(previous);
        EXPECT_CODE(api().get("/usercenter/profile"), previousCode);
        useToken(next);
        EXPECT_CODE(api().get("/usercenter/profile"), 200);
    }
}

// On a cluster of the test's own, which it may stop and start.
class OwnPostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PgCluster::available()) {
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        }
    }

    // A cluster with these extra settings, and a server on a fresh database in it, logged in as
    // one user.
    void startServer(const std::vector<std::string>& settings = {}) {
        cluster_ = std::make_unique<PgCluster>(settings);
        database_ = std::make_unique<PgDatabase>(cluster_->url());
        server_ = std::make_unique<TestServer>(database_->url());
        ApiClient client(server_->port());
        token_ = client.loginBySms(server_->dataDir(), "13800138040").at("access_token");
    }

    std::vector<json> readProfiles(int count) {
        return together(server_->port(), count, readProfile, token_);
    }

    std::unique_ptr<PgCluster> cluster_;  // first: it goes after the server and the database
    std::unique_ptr<PgDatabase> database_;
    std::unique_ptr<TestServer> server_;
    std::string token_;
};

TEST_F(OwnPostgresTest, ServesRightAfterADatabaseRestart) {
    startServer();
    // Every pooled connection is in use at some point before the restart.
    ASSERT_EQ(countCode(readProfiles(8), 200), 8);

    cluster_->stop();
    cluster_->start();
    for (int round = 0; round < 3; ++round) {
        const auto replies = readProfiles(8);
        EXPECT_EQ(countCode(replies, 200), 8) << "round " << round << ": " << dump(replies);
    }
    ApiClient client(server_->port());
    EXPECT_CODE(client.post("/system/sms/send?telephone=13800138041&event=loginOrReg"), 200);
    const std::string log = server_->process().standardError();
    EXPECT_NE(log.find("database connection lost"), std::string::npos) << log;
}

TEST_F(OwnPostgresTest, AuthorisedProfileReadsParseNoSqlAfterWarmUp) {
    // Every statement's parse and execution shows in the log, with its prepared name.
    startServer({"log_min_duration_statement=0"});
    ApiClient client(server_->port());
    client.setToken(token_);
    ASSERT_CODE(readProfile(client), 200);  // warm-up
    // The start-up runs of the price job and of the strategy job prepare their few statements on
    // each use; they have ended before the measure starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    static const std::regex pricesEnded(R"(job index-prices: run \d+ (ok|failed))");
    static const std::regex strategiesEnded(R"(job strategies: run \d+ (ok|failed))");
    while (!std::regex_search(server_->process().standardError(), pricesEnded) ||
           !std::regex_search(server_->process().standardError(), strategiesEnded)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << server_->process().standardError();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const std::size_t warm = cluster_->log().size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_CODE(readProfile(client), 200);
    }
    const std::string log = cluster_->log().substr(warm);
    EXPECT_NE(log.find("execute st_"), std::string::npos) << log;
    EXPECT_EQ(log.find(" parse "), std::string::npos) << log;
    EXPECT_EQ(log.find("statement: "), std::string::npos) << log;
}

// A PostgreSQL restart under load: sixteen clients keep reading and writing through real HTTP while
// the database goes away and comes back. The server must answer the outage with its own short
// texts only, serve without errors again within a few seconds of the database's return, and keep
// every write it answered.

#include "pg_cluster.h"
#include "server_test_base.h"

#include "store/database.h"
#include "store/soci_includes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int clientCount = 16;

// What a client saw of one request: when its answer came and whether it failed.
struct Answer {
    Clock::time_point at;
    bool failed = false;
};

// Words of the database layer that must never reach a caller, matched without regard to case.
bool revealsInternals(std::string body) {
    std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::string_view words[] = {"error:", "sql",      "soci",       "libpq",     "pq_",
                                                 "postgres", "database", "connection", "terminat", "server closed",
                                                 "select", "insert",   "socket",     "fatal"};
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view word) { return body.find(word) != std::string::npos; });
}

// The texts the server answers a request with when it could not serve it.
const std::set<std::string> ownFailureTexts = {"服务器内部错误", "服务繁忙，请稍后再试"};

// One logged-in user's client, cycling through reads and writes of its own books.
class LoadClient {
public:
    LoadClient(TestServer& server, int index) : api_(server.port()) {
        api_.loginBySms(server.dataDir(), "1390000" + std::to_string(1000 + index));
        const json added = call("POST", "/jizhang/accounts/add",
                                {{"name", "账户" + std::to_string(index)},
                                 {"init_amount", "1000"},
                                 {"init_amount_date", "2024-01-02"},
                                 {"init_currency", "CNY"},
                                 {"mark", ""}});
        if (added.at("code") != 200) {
            throw std::runtime_error("account refused: " + added.dump());
        }
        account_ = std::to_string(added.at("data").at("id").get<long long>());
    }

    // Sends the next request of the cycle; records its answer, and any reply that says more than
    // the server's own failure texts.
    Answer next() {
        const int step = step_++ % 4;
        json reply;
        try {
            switch (step) {
            case 0: reply = call("GET", "/usercenter/profile"); break;
            case 1: reply = call("GET", "/jizhang/accounts"); break;
            case 2:
                reply = call("POST", "/jizhang/transfer/add",
                             {{"account_id", account_},
                              {"change_type", 1},
                              {"amount", "1.5"},
                              {"currency", "CNY"},
                              {"create_time", "2024-03-04"},
                              {"mark", ""}});
                (reply.at("code") == 200 ? answeredWrites_ : unansweredWrites_) += 1;
                break;
            default: reply = call("POST", "/jizhang/transfer/query", {{"account_id", account_}, {"last_id", 0}}); break;
            }
        } catch (const std::runtime_error&) {
            // No reply at all (a refused or cut connection): a failure, with nothing to leak.
            unansweredWrites_ += step == 2 ? 1 : 0;
            return {Clock::now(), true};
        }
        return {Clock::now(), reply.at("code") != 200};
    }

    const std::string& account() const { return account_; }
    int answeredWrites() const { return answeredWrites_; }
    int unansweredWrites() const { return unansweredWrites_; }
    int leakCount() const { return leakCount_; }
    const std::vector<std::string>& leaks() const { return leaks_; }

private:
    // The envelope of one request. A refusal must be the bare envelope with one of the server's
    // own texts, and no reply may name the database or its errors.
    json call(const std::string& method, const std::string& path, const json& body = nullptr) {
        const HttpResponse response =
            api_.send(method, path, body.is_null() ? "" : body.dump(), body.is_null() ? "" : "application/json");
        json envelope = json::parse(response.body, nullptr, false);
        const bool wellFormed = envelope.is_object() && envelope.contains("code") && envelope.contains("message") &&
                                envelope.at("message").is_string() && envelope.contains("data");
        const bool refused = !wellFormed || envelope.at("code") != 200;
        if (revealsInternals(response.body) || response.status != 200 ||
            (refused && (!wellFormed || !ownFailureTexts.contains(envelope.at("message").get<std::string>()) ||
                         !envelope.at("data").is_null()))) {
            // A few examples say what leaked; the count says how often.
            if (++leakCount_ <= 3) {
                leaks_.push_back(method + " " + path + " → " + std::to_string(response.status) + " " + response.body);
            }
        }
        return wellFormed ? envelope : json{{"code", -1}};
    }

    ApiClient api_;
    std::string account_;
    int step_ = 0;
    int answeredWrites_ = 0;
    int unansweredWrites_ = 0;
    int leakCount_ = 0;
    std::vector<std::string> leaks_;
};

// Answers counted per whole second from `origin` (negative before it): {failed, all}.
std::map<long, std::pair<int, int>> perSecond(const std::vector<Answer>& answers, Clock::time_point origin) {
    std::map<long, std::pair<int, int>> seconds;
    for (const Answer& answer : answers) {
        const auto since = std::chrono::duration<double>(answer.at - origin).count();
        auto& [failed, all] = seconds[static_cast<long>(std::floor(since))];
        failed += answer.failed ? 1 : 0;
        all += 1;
    }
    return seconds;
}

long long transfersOf(const std::string& databaseUrl, const std::string& account) {
    Database database(databaseUrl, 1);
    return database.run([&](Session& session) {
        long long count = 0;
        const long long id = std::stoll(account);
        session.sql() << "SELECT COUNT(*) FROM transfers WHERE account_id = :id", soci::use(id), soci::into(count);
        return count;
    });
}

} // namespace

TEST(DatabaseOutageTest, RestartUnderSixteenClientsRecoversWithinFiveSecondsAndRevealsNothing) {
    if (!PgCluster::available()) {
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    }
    PgCluster cluster;
    PgDatabase database(cluster.url());
    TestServer server(database.url());
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<LoadClient>(server, i));
    }

    std::mutex mutex;
    std::vector<Answer> answers;
    std::atomic<bool> running = true;
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&, &client = *client] {
            while (running) {
                const Answer answer = client.next();
                {
                    const std::lock_guard lock(mutex);
                    answers.push_back(answer);
                }
                // A steady load rather than a flood: the outage's quick refusals must not starve
                // the machine the test shares.
                std::this_thread::sleep_for(10ms);
            }
        });
    }

    std::this_thread::sleep_for(2s);
    const Clock::time_point down = Clock::now();
    cluster.stop();
    std::this_thread::sleep_for(2s);
    cluster.start();
    const Clock::time_point back = Clock::now();
    std::this_thread::sleep_for(8s);
    running = false;
    for (auto& thread : threads) {
        thread.join();
    }

    // Every second from the start of the load, counted from the database's return.
    const auto seconds = perSecond(answers, back);
    std::ostringstream table;
    for (const auto& [second, counts] : seconds) {
        table << "  " << second << " s: " << counts.first << " of " << counts.second << " failed\n";
    }
    std::cout << "database down at " << std::chrono::duration<double>(down - back).count()
              << " s, back at 0 s; answers per second:\n"
              << table.str();

    int beforeOutage = 0;
    int duringOutage = 0;
    long lastFailedSecond = -1;
    for (const Answer& answer : answers) {
        if (!answer.failed) {
            continue;
        }
        if (answer.at < down) {
            ++beforeOutage;
        } else if (answer.at < back) {
            ++duringOutage;
        } else {
            lastFailedSecond =
                std::max(lastFailedSecond, static_cast<long>(std::chrono::duration<double>(answer.at - back).count()));
        }
    }
    EXPECT_EQ(beforeOutage, 0);
    // The outage was seen, so the replies checked below include the server's refusals.
    EXPECT_GT(duringOutage, 0);
    // Nothing fails from the fifth second after the return on, and every second after it served.
    EXPECT_LT(lastFailedSecond, 5);
    for (long second = 0; second < 8; ++second) {
        EXPECT_GT(seconds.contains(second) ? seconds.at(second).second : 0, 0) << "no answer in second " << second;
    }

    for (const auto& client : clients) {
        EXPECT_EQ(client->leakCount(), 0) << json(client->leaks()).dump(1);
        // Every write answered with 200 is there; one that failed may or may not be.
        const long long stored = transfersOf(database.url(), client->account());
        EXPECT_GE(stored, client->answeredWrites());
        EXPECT_LE(stored, client->answeredWrites() + client->unansweredWrites());
    }
    EXPECT_NE(server.process().standardError().find("database connection lost"), std::string::npos);
}

// Statements prepared on the session as the stores prepare theirs: a write that yields a row, as
// an insert that returns its id does, and a read that ends the session's own connection.
struct InsertReturning {
    explicit InsertReturning(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO probe (n) VALUES (2) RETURNING n", soci::into(n))) {}
    int n = 0;
    soci::statement statement;
};

struct EndOwnConnection {
    explicit EndOwnConnection(soci::session& sql)
        : statement((sql.prepare << "SELECT CAST(pg_terminate_backend(pg_backend_pid()) AS INTEGER)",
                     soci::into(ended))) {}
    int ended = 0;
    soci::statement statement;
};

// A store operation that loses its connection runs again only while nothing of it can have been
// committed: the connection is ended from inside the operation, once in a transaction before its
// commit, once after the commit, and once after a write that committed as it ran.
TEST(LostConnectionTest, AnOperationRunsAgainOnlyBeforeItsCommit) {
    const char* admin = std::getenv("LANXI_TEST_PG");
    if (admin == nullptr || *admin == '\0') {
        GTEST_SKIP() << "LANXI_TEST_PG is not set; scripts/test sets it";
    }
    const PgDatabase pg(admin);
    Database database(pg.url(), 1);
    database.run([](Session& session) { session.sql() << "CREATE TABLE probe (n INTEGER)"; });
    const auto endOwnConnection = [](Session& session) {
        session.sql() << "SELECT pg_terminate_backend(pg_backend_pid())";
    };
    const auto insertOne = [](Session& session) {
        Transaction transaction(session);
        session.sql() << "INSERT INTO probe (n) VALUES (1)";
        transaction.commit();
    };
    const auto rows = [&] {
        return database.run([](Session& session) {
            int count = 0;
            session.sql() << "SELECT COUNT(*) FROM probe", soci::into(count);
            return count;
        });
    };

    int calls = 0;
    database.run([&](Session& session) {
        if (++calls == 1) {
            const Transaction transaction(session);
            endOwnConnection(session);
        }
        insertOne(session);
    });
    EXPECT_EQ(calls, 2) << "lost inside a transaction not yet committed: run again";
    EXPECT_EQ(rows(), 1);

    calls = 0;
    EXPECT_THROW(database.run([&](Session& session) {
        ++calls;
        insertOne(session);
        endOwnConnection(session);
    }),
                 StoreError);
    EXPECT_EQ(calls, 1) << "lost after the commit: not run again";
    EXPECT_EQ(rows(), 2) << "the committed row, once";

    calls = 0;
    EXPECT_THROW(database.run([&](Session& session) {
        ++calls;
        session.fetchWritten(session.prepared<InsertReturning>().statement);
        session.fetchOne(session.prepared<EndOwnConnection>().statement);
    }),
                 StoreError);
    EXPECT_EQ(calls, 1) << "lost after an insert outside a transaction: not run again";
    EXPECT_EQ(rows(), 3) << "the inserted row, once";
}

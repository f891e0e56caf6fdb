// Two lanxi-server instances on one PostgreSQL database behind a real HAProxy on loopback, set up
// as docs/deploy.md describes: each instance has a data folder of its own holding a copy of the
// shared code key and a link to the shared media folder; both sign with the same key; the balancer
// runs on scripts/cluster-haproxy.cfg and connects from 127.0.0.2, the one address the servers
// trust to name the client. Logins, limits and avatars behave as on one server, and a server
// killed under a stream of writes is taken out by the health check without losing an answered
// write, and one whose worker queue is full is answered around by the other. That each scheduled job runs once with two servers is TwoServersTest's
// (scheduler_lease_test.cpp). Also GET /api/health itself: HTTP 200 while the database answers,
// HTTP 503 while it does not.

#include "pg_cluster.h"
#include "server_test_base.h"
#include "webhook_responder.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <iostream>
#include <random>
#include <sstream>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

const std::filesystem::path haproxyProgram = "/usr/sbin/haproxy";
// Where the balancer connects from: not the test's own 127.0.0.1, so that a server tells the two
// apart.
constexpr const char* balancerSource = "127.0.0.2";

const std::string onePixelPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00"
    "\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47"
    "\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

json sendCode(const ApiClient& api, const std::string& telephone) {
    return api.post("/system/sms/send?telephone=" + telephone + "&event=loginOrReg");
}

json codeLogin(const ApiClient& api, const std::string& telephone, const std::string& code) {
    return api.post("/auth/web/login", {{"mobile", telephone}, {"code", code}, {"method", "1"}, {"platform", "macOS"}});
}

json refresh(const ApiClient& api, const json& refreshToken) {
    return json::parse(api.send("POST", "/auth/token/refresh", refreshToken.get<std::string>(), "text/plain").body);
}

json profileWith(ApiClient api, const json& accessToken) {
    api.setToken(accessToken.get<std::string>());
    return api.get("/usercenter/profile");
}

// Waits until `done` holds, up to `limit`; returns whether it did.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    while (!done()) {
        if (SteadyClock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The access log lines of `path` in a server's output, once `count` of them are there (the log is
// written a few milliseconds after the reply).
std::vector<std::string> accessLines(const ChildProcess& server, const std::string& path, std::size_t count) {
    std::vector<std::string> lines;
    waitFor(
        [&] {
            lines.clear();
            std::istringstream log(server.standardError());
            for (std::string line; std::getline(log, line);) {
                if (line.starts_with("access ") && line.find(" " + path + " ") != std::string::npos) {
                    lines.push_back(line);
                }
            }
            return lines.size() >= count;
        },
        5s);
    return lines;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* admin = std::getenv("LANXI_TEST_PG");
        if (admin == nullptr || *admin == '\0') {
            GTEST_SKIP() << "LANXI_TEST_PG is not set; scripts/test sets it";
        }
        if (!std::filesystem::exists(haproxyProgram)) {
            GTEST_SKIP() << "HAProxy is not installed; scripts/setup installs it";
        }
        pg_ = std::make_unique<PgDatabase>(admin);
        std::filesystem::create_directory(root_.path() / "media");
    }

    // Both servers, then the balancer in front once it sees both. `limits` are the limit options
    // of both servers, `onlyA` further options of A.
    void startCluster(const std::vector<std::pair<std::string, std::string>>& limits = generousAddressLimits(),
                      const std::vector<std::string>& onlyA = {}) {
        // Made once, as for a deployment, and copied to each instance before its first start.
        std::string codeKey(32, '\0');
        std::random_device random;
        std::generate(codeKey.begin(), codeKey.end(), [&] { return static_cast<char>(random()); });
        a_ = startServer("a", codeKey, limits, onlyA);
        b_ = startServer("b", codeKey, limits, {});

        const std::uint16_t port = freeLoopbackPort();
        balancer_ = std::make_unique<ChildProcess>(
            haproxyProgram.string(), std::vector<std::string>{"-db", "-f", LANXI_CLUSTER_BALANCER_CONFIG},
            std::vector<std::string>{"LANXI_BALANCER_LISTEN=127.0.0.1:" + std::to_string(port),
                                     std::string("LANXI_BALANCER_SOURCE=") + balancerSource,
                                     "LANXI_SERVER_A=127.0.0.1:" + std::to_string(a_->port()),
                                     "LANXI_SERVER_B=127.0.0.1:" + std::to_string(b_->port())},
            root_.path());
        const HttpClient probe(port);
        const bool serving = waitFor(
            [&] {
                try {
                    return probe.get("/api/health").status == 200;
                } catch (const std::runtime_error&) {
                    return false;
                }
            },
            10s);
        ASSERT_TRUE(serving) << balancer_->standardError();
        balancerPort_ = port;
    }

    std::filesystem::path dataDir(const std::string& name) const { return root_.path() / name; }
    ChildProcess& a() { return *a_; }
    ChildProcess& b() { return *b_; }
    ChildProcess& balancer() { return *balancer_; }
    ApiClient onA() const { return ApiClient(a_->port()); }
    ApiClient onB() const { return ApiClient(b_->port()); }
    ApiClient viaBalancer() const { return ApiClient(balancerPort_); }
    std::uint16_t balancerPort() const { return balancerPort_; }

    // Logs `telephone` in on `server` directly, with a code that server sent; the access token.
    std::string loginOn(ChildProcess& server, const std::string& telephone) {
        ApiClient api(server.port());
        const auto tokens = api.loginBySms(&server == a_.get() ? dataDir("a") : dataDir("b"), telephone);
        return tokens.at("access_token").get<std::string>();
    }

private:
    // An instance with a data folder of its own: the code key in it, and its media folder a link
    // to the shared one.
    std::unique_ptr<ChildProcess> startServer(const std::string& name, const std::string& codeKey,
                                              const std::vector<std::pair<std::string, std::string>>& limits,
                                              const std::vector<std::string>& extra) {
        std::filesystem::create_directory(dataDir(name));
        std::filesystem::permissions(dataDir(name), std::filesystem::perms::owner_all);
        std::ofstream(dataDir(name) / "code-key", std::ios::binary) << codeKey;
        std::filesystem::permissions(dataDir(name) / "code-key",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::create_directory_symlink(root_.path() / "media", dataDir(name) / "media");
        std::vector<std::string> args{"--dev",  "--listen",      "127.0.0.1:0",  "--data-dir", dataDir(name).string(),
                                      "--db",   pg_->url(),      "--trusted-proxy", balancerSource};
        for (const auto& [option, value] : limits) {
            args.insert(args.end(), {option, value});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ChildProcess>(serverProgram(), args, std::vector<std::string>{}, root_.path());
        server->waitUntilListening();
        return server;
    }

    TempDir root_{"lanxi-cluster-"};  // first: the logs in it outlive every process
    std::unique_ptr<PgDatabase> pg_;   // dropped after the servers have stopped
    std::unique_ptr<ChildProcess> a_;
    std::unique_ptr<ChildProcess> b_;
    std::unique_ptr<ChildProcess> balancer_;
    std::uint16_t balancerPort_ = 0;
};

TEST_F(ClusterTest, ALoginMovesBetweenInstancesAsOnOneServer) {
    startCluster();
    const std::string number = "13800138001";

    // A code sent by one instance logs in on the other: both hold it in the database and check it
    // with the same code key.
    ASSERT_CODE(sendCode(onA(), number), 200);
    const auto code = latestSmsCode(dataDir("a"), number);
    ASSERT_TRUE(code);
    const json login = codeLogin(onB(), number, *code);
    ASSERT_CODE(login, 200);
    const json first = login.at("data");
    EXPECT_CODE(profileWith(onA(), first.at("access_token")), 200);

    // Refreshed on A, the new pair works on B; the replaced refresh token shown to B ends the login
    // on both, as reuse does on one server.
    const json renewed = refresh(onA(), first.at("refresh_token"));
    ASSERT_CODE(renewed, 200);
    const json second = renewed.at("data");
    EXPECT_CODE(profileWith(onB(), second.at("access_token")), 200);
    EXPECT_CODE(refresh(onB(), first.at("refresh_token")), 401);
    EXPECT_CODE(profileWith(onA(), second.at("access_token")), 401);
    EXPECT_CODE(refresh(onA(), second.at("refresh_token")), 401);

    // A logout on either instance ends the login on both.
    const struct {
        ChildProcess* loggedOutBy;
        std::string number;
    } logouts[] = {{&a(), "13800138002"}, {&b(), "13800138006"}};
    for (const auto& [loggedOutBy, loggedIn] : logouts) {
        ChildProcess& other = loggedOutBy == &a() ? b() : a();
        SCOPED_TRACE(loggedOutBy == &a() ? "logout on A" : "logout on B");
        const std::string token = loginOn(other, loggedIn);
        ApiClient logout(loggedOutBy->port());
        logout.setToken(token);
        ASSERT_CODE(logout.post("/auth/logout"), 200);
        EXPECT_CODE(profileWith(ApiClient(other.port()), token), 401);
        EXPECT_CODE(profileWith(ApiClient(loggedOutBy->port()), token), 401);
    }
}

TEST_F(ClusterTest, APerNumberLimitHoldsOnTheOtherInstance) {
    startCluster();
    ASSERT_CODE(sendCode(onA(), "13800138003"), 200);
    const json again = sendCode(onB(), "13800138003");
    EXPECT_CODE(again, 429);
    EXPECT_EQ(again.at("message"), "验证码发送过于频繁，请60秒后再试");
}

TEST_F(ClusterTest, APerAddressLimitHoldsAcrossInstancesBehindTheBalancer) {
    startCluster({{"--limit-sms-minute", "3"}, {"--limit-sms-hour", "100"}});
    // Each request claims an address of its own; the balancer drops the claim and names the address
    // it saw, and the servers count that one, together.
    const auto sendClaiming = [](std::uint16_t port, const std::string& claimed, const std::string& telephone) {
        HttpHeaders headers = signedHeaders();
        headers.emplace_back("X-Forwarded-For", claimed);
        const HttpResponse reply = HttpClient(port).post(
            "/api/system/sms/send?telephone=" + telephone + "&event=loginOrReg", "{}", headers);
        return json::parse(reply.body);
    };
    for (const std::string number : {"13800138011", "13800138012", "13800138013"}) {
        const json sent = sendClaiming(balancerPort(), "198.51.100." + number.substr(9), number);
        EXPECT_CODE(sent, 200);
    }
    const json refused = sendClaiming(balancerPort(), "198.51.100.99", "13800138014");
    EXPECT_CODE(refused, 429);
    EXPECT_EQ(refused.at("message"), "获取验证码过于频繁，请稍后再试");
    // Straight to a server, the header is not believed at all: the peer is not the balancer.
    const json direct = sendClaiming(a().port(), "198.51.100.98", "13800138015");
    EXPECT_CODE(direct, 429);

    // Round robin gave each server two of the four, so neither would have refused one had it
    // counted alone; and each counted the client's own address.
    const auto onA = accessLines(a(), "/api/system/sms/send", 3);
    const auto onB = accessLines(b(), "/api/system/sms/send", 2);
    EXPECT_EQ(onA.size(), 3u);  // with the direct one
    EXPECT_EQ(onB.size(), 2u);
    for (const auto* lines : {&onA, &onB}) {
        for (const std::string& line : *lines) {
            EXPECT_TRUE(line.ends_with(" 127.0.0.1")) << line;
        }
    }
}

TEST_F(ClusterTest, AnAvatarUploadedThroughTheBalancerIsServedByBoth) {
    startCluster();
    ApiClient api = viaBalancer();
    api.setToken(loginOn(a(), "13800138004"));
    const HttpResponse uploaded =
        api.send("POST", "/usercenter/update/avatar",
                 "--b42\r\nContent-Type: image/png\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n" +
                     onePixelPng + "\r\n--b42--\r\n",
                 "multipart/form-data; boundary=b42");
    const json reply = json::parse(uploaded.body);
    ASSERT_CODE(reply, 200);
    const std::string avatar = reply.at("data").at("avatar");
    for (const ChildProcess* server : {&a(), &b()}) {
        const HttpResponse image = HttpClient(server->port()).get(avatar);
        EXPECT_EQ(image.status, 200) << avatar;
        EXPECT_EQ(image.body, onePixelPng);
    }
}

// Writers keep adding accounts through the balancer while one server is killed. Only requests that
// were on the killed server at that moment may fail; the balancer's checks take it out, the other
// server answers everything after, and every account whose add was answered 200 is stored.
TEST_F(ClusterTest, AKilledInstanceIsTakenOutAndNoAnsweredWriteIsLost) {
    // The writers add thousands of accounts, far past the per-user quota.
    auto options = generousAddressLimits();
    options.emplace_back("--quota-accounts", "1000000");
    startCluster(options);
    const std::string token = loginOn(a(), "13800138005");
    constexpr int writers = 4;
    struct Write {
        std::string name;
        bool answered = false;  // code 200
        SteadyClock::time_point sentAt;
        std::string failure;
    };
    std::vector<std::vector<Write>> writes(writers);
    std::atomic<bool> stop{false};
    std::vector<std::jthread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            ApiClient api = viaBalancer();
            api.setToken(token);
            for (int n = 0; !stop; ++n) {
                Write write{"w" + std::to_string(w) + "-" + std::to_string(n), false, SteadyClock::now(), {}};
                try {
                    const json reply = api.post("/jizhang/accounts/add", {{"name", write.name},
                                                                           {"init_amount", "100"},
                                                                           {"init_amount_date", "2024-01-02"},
                                                                           {"init_currency", "CNY"},
                                                                           {"mark", ""}});
                    write.answered = reply.at("code") == 200;
                } catch (const std::exception& error) {
                    // cut off, or the balancer's own error page: not answered
                    write.failure = error.what();
                }
                writes[w].push_back(std::move(write));
            }
        });
    }
    std::this_thread::sleep_for(1500ms);
    const bool bServed = !accessLines(b(), "/api/jizhang/accounts/add", 1).empty();
    const auto killedAt = SteadyClock::now();
    b().stop(SIGKILL);
    const bool takenOut = waitFor(
        [&] { return balancer().standardError().find("Server servers/b is DOWN") != std::string::npos; }, 10s);
    const auto downAt = SteadyClock::now();
    std::this_thread::sleep_for(2s);
    stop = true;
    threads.clear();
    ASSERT_TRUE(bServed) << "the load never reached B";
    ASSERT_TRUE(takenOut) << balancer().standardError();

    ApiClient reader = onA();
    reader.setToken(token);
    const json listed = reader.get("/jizhang/accounts");
    ASSERT_CODE(listed, 200);
    std::set<std::string> stored;
    for (const json& account : listed.at("data")) {
        stored.insert(account.at("name").get<std::string>());
    }
    int sent = 0;
    int failed = 0;
    int answered = 0;
    for (const auto& list : writes) {
        for (const Write& write : list) {
            ++sent;
            if (!write.answered) {
                ++failed;
                // Only a request on the way to or in the killed server may fail.
                EXPECT_LT(write.sentAt, downAt) << write.name << " failed after B was taken out: " << write.failure;
                continue;
            }
            ++answered;
            EXPECT_TRUE(stored.contains(write.name)) << write.name << " was answered 200 but is not stored";
        }
    }
    // A writer has one request out at a time: at most one each was in B when it died, and at most
    // one more went out on a kept-alive connection to B that the balancer had not yet seen closed
    // (it retries failed connects only: a request that may have reached a server is never resent).
    EXPECT_LE(failed, 2 * writers);
    EXPECT_GT(answered, 0);
    const auto downMs = std::chrono::duration_cast<std::chrono::milliseconds>(downAt - killedAt).count();
    EXPECT_LT(downMs, 5000);
    std::cout << "cluster: B taken out " << downMs << " ms after SIGKILL; " << failed << " of " << sent
              << " writes failed, " << answered << " answered and all stored\n";
}

// A's one worker waits for an SMS gateway that does not answer and its queue is full, so A refuses
// at once with HTTP 503, before carrying anything out. The balancer sends such a request again to
// B, and every request through it is answered; A's health check, outside the queue, keeps A in.
TEST_F(ClusterTest, WithOneInstanceSaturatedTheOtherAnswersThroughTheBalancer) {
    WebhookResponder gateway(200, /*hold=*/true);
    startCluster(generousAddressLimits(),
                 {"--workers", "1", "--sms-webhook", "http://127.0.0.1:" + std::to_string(gateway.port()) + "/sms"});
    auto held = std::async(std::launch::async, [this] { return sendCode(onA(), "13800138021"); });
    ASSERT_TRUE(gateway.waitForRequests(1));
    // One worker, 16 places in its queue: of 17 requests straight to A one finds no place.
    const std::string notice = "/api/system/notice/query";
    std::vector<std::future<HttpResponse>> queued;
    for (int i = 0; i < 17; ++i) {
        queued.push_back(std::async(std::launch::async,
                                    [this, &notice] { return HttpClient(a().port()).get(notice, signedHeaders()); }));
    }
    const auto refusedOnA = [this] {
        return std::ranges::count_if(accessLines(a(), "/api/system/notice/query", 0), [](const std::string& line) {
            return line.starts_with("access GET /api/system/notice/query 503 code=503 ");
        });
    };
    ASSERT_TRUE(waitFor([&] { return refusedOnA() == 1; }, 10s)) << a().standardError();

    const HttpResponse health = HttpClient(a().port()).get("/api/health");
    EXPECT_EQ(health.status, 200);
    const ApiClient api = viaBalancer();
    constexpr int throughBalancer = 6;
    for (int i = 0; i < throughBalancer; ++i) {
        EXPECT_CODE(api.get("/system/notice/query"), 200);
    }
    // Round robin sent some of them to A first, which refused them; B answered all.
    EXPECT_GT(refusedOnA(), 1) << a().standardError();
    EXPECT_EQ(accessLines(b(), notice, throughBalancer).size(), std::size_t{throughBalancer});

    gateway.release();
    EXPECT_CODE(held.get(), 200);
    int refusedStraight = 0;
    for (auto& reply : queued) {
        const HttpResponse response = reply.get();
        refusedStraight += response.status == 503 ? 1 : 0;
        EXPECT_TRUE(response.status == 200 || response.status == 503) << response.status;
    }
    EXPECT_EQ(refusedStraight, 1);
}

// A server whose PostgreSQL is out of reach says so with its status line, so that a balancer
// stops sending it requests; and recovers once the database is back. The cluster is the test's
// own, since it stops.
TEST(HealthTest, AnswersHttp503WhileTheDatabaseIsOutOfReach) {
    if (!PgCluster::available()) {
        GTEST_SKIP() << "PostgreSQL is not installed; scripts/setup installs it";
    }
    PgCluster cluster;
    const TestServer server(cluster.url());
    // Unsigned and without a token, as a balancer sends it.
    const HttpClient http(server.port());
    const HttpResponse healthy = http.get("/api/health");
    EXPECT_EQ(healthy.status, 200);
    EXPECT_EQ(json::parse(healthy.body).at("code"), 200);

    cluster.stop();
    const HttpResponse down = http.get("/api/health");
    EXPECT_EQ(down.status, 503);
    // Nothing of the database's own error reaches the caller.
    EXPECT_EQ(json::parse(down.body), (json{{"code", 503}, {"message", "服务繁忙，请稍后再试"}, {"data", nullptr}}));

    cluster.start();
    EXPECT_TRUE(waitFor([&] { return http.get("/api/health").status == 200; }, 10s));
}

} // namespace

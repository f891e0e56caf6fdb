/*
 * Runs the real server program as a child process and judges it from outside, by its exit status,
 * output, files and sockets. A typical test makes a TempDir, starts a ChildProcess on it and calls
 * waitUntilListening() before the first request, because the server is asked for port 0 and the
 * real port is known only then. Starts that must fail go through waitForExit() with a time limit
 * instead, so a server that wrongly keeps running fails the test. The TempDir is declared before
 * the process, so it is destroyed after it.
 */
#include "test_services.h"
#include "webhook_responder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Masking leaves the nine read, write and execute bits. A set-group-ID bit taken over from the
// parent folder, say, would otherwise make 0700 compare unequal to owner_all.
fs::perms permissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

// Options for a lanxi-server of its own: development mode, a free port, data under `dir`.
std::vector<std::string> devArgs(const TempDir& dir) {
    // The data folder is only named here, not made, so that creating it is left to the server.
    return {"--dev", "--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string()};
}

} // namespace

TEST(TestServicesTest, StartsBothServicesAndCleansUpAfterThem) {
    fs::path root;
    std::uint16_t serverPort = 0;
    std::uint16_t marketsimPort = 0;
    {
        // The inner block ends the services' lifetime before the last checks; the root and the
        // ports are copied out because they are needed after that.
        TestServices services;
        root = services.root();
        serverPort = services.server().port();
        marketsimPort = services.marketsim().port();
        EXPECT_NE(serverPort, 0);
        EXPECT_NE(marketsimPort, 0);
        EXPECT_NE(serverPort, marketsimPort);
        EXPECT_EQ(services.server().baseUrl(), "http://127.0.0.1:" + std::to_string(serverPort));
        // The server creates its data folder, readable by its owner only.
        ASSERT_TRUE(fs::is_directory(services.dataDir()));
        EXPECT_EQ(permissionsOf(services.dataDir()), fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists(root));
    // With nothing listening on the port any more the connection fails, which HttpClient reports
    // by throwing.
    EXPECT_THROW(HttpClient(serverPort).get("/"), std::runtime_error);
    EXPECT_THROW(HttpClient(marketsimPort).get("/"), std::runtime_error);
}

// The failure is told in the body alone: the HTTP status stays 200 and the envelope's code is 404.
// The body that is not JSON gets the same answer, so an unknown route must not turn into a parse
// error.
TEST(ServerHttpTest, UnknownRouteAnswersTheEnvelopeWithCode404) {
    TestServices services;
    const HttpClient client(services.server().port());
    const struct {
        std::string method, target, body;
    } cases[] = {
        {"GET", "/", ""},
        {"GET", "/no/such/route?page=1", ""},
        {"POST", "/touzi/zhishu/query", R"({"limit":100})"},
        {"POST", "/user/login", "not json at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const HttpResponse response =
            client.request(c.method, c.target, c.body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(response.status, 200);
        // Only the start is compared, so a charset parameter may follow.
        EXPECT_TRUE(response.headers.at("content-type").starts_with("application/json"));
        const auto envelope = nlohmann::json::parse(response.body);
        EXPECT_EQ(envelope.at("code"), 404);
        EXPECT_EQ(envelope.at("message"), "接口不存在");
        EXPECT_TRUE(envelope.at("data").is_null());
    }
}

TEST(ServerProcessTest, StopSignalEndsWithStatusZeroAndClosesTheListener) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const TempDir dir;
        ChildProcess server(serverProgram(), devArgs(dir), {}, dir.path());
        const auto port = server.waitUntilListening();
        // "/" is no route, but its 404 envelope comes with HTTP status 200, which makes it a
        // simple sign of life here and in later tests. Seen before the stop, it shows that the
        // later failure to connect comes from the signal.
        EXPECT_EQ(HttpClient(port).get("/").status, 200);

        // By default either signal would kill the process, so status 0 needs a server that catches
        // it and leaves in order.
        EXPECT_EQ(server.stop(signal), 0) << server.standardError();
        EXPECT_THROW(HttpClient(port).get("/"), std::runtime_error);
    }
}

TEST(ServerProcessTest, BusyPortFailsWithOneClearLine) {
    const TempDir dir;
    ChildProcess first(serverProgram(), devArgs(dir), {}, dir.path());
    const auto port = first.waitUntilListening();
    const std::string address = "127.0.0.1:" + std::to_string(port);

    // It shares the first server's data folder as well as its address, yet the address must be the
    // one thing it complains about.
    ChildProcess second(serverProgram(), {"--dev", "--listen", address, "--data-dir", (dir.path() / "data").string()},
                        {}, dir.path());

    // The wait gives no value when the time runs out, hence the ASSERT before the status is read.
    const auto status = second.waitForExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    // The whole stream is compared, not searched, so a second line of any kind would fail.
    // Standard output must stay empty too: nothing may announce a listener that does not exist.
    EXPECT_EQ(second.standardError(), "lanxi-server: cannot listen on " + address + ": address already in use\n");
    EXPECT_EQ(second.standardOutput(), "");
}

TEST(ServerProcessTest, RefusesToStartOnUnsafeOrMalformedOptions) {
    // Most rows differ from an acceptable start in one point. The moved clock comes with a key and
    // an https webhook, so that only the clock is left to refuse; the market token has its 32
    // digits and only their upper case is wrong. Where more is missing, as with the development
    // key given without any SMS sender, the row also fixes which problem is reported first.
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string reason;  // expected in stderr
    } cases[] = {
        {"no --dev and no signing key", {}, {}, "refusing to start without --dev"},
        {"the public development key without --dev", {"--sign-key", LANXI_DEV_SIGN_KEY}, {}, "public development key"},
        {"an empty signing key without --dev", {}, {"LANXI_SIGN_KEY="}, "refusing to start without --dev"},
        {"no SMS sender without --dev", {"--sign-key", "a-private-key"}, {}, "without an SMS sender"},
        {"an SMS webhook over plain http to another host",
         {"--sign-key", "a-private-key", "--sms-webhook", "http://192.0.2.1/sms"}, {}, "clear text"},
        {"an SMS webhook that is no address", {"--dev", "--sms-webhook", "ftp://x"}, {}, "--sms-webhook"},
        {"a moved clock without --dev",
         {"--sign-key", "a-private-key", "--sms-webhook", "https://sms.example/hook", "--dev-clock-offset", "60"},
         {},
         "only allowed with --dev"},
        {"an API prefix with a trailing slash", {"--dev", "--api-prefix", "/api/"}, {}, "--api-prefix"},
        {"an unknown database scheme", {"--dev", "--db", "mysql://localhost/lanxi"}, {}, "--db"},
        {"a database path without scheme, from LANXI_DB", {"--dev"}, {"LANXI_DB=/var/lib/lanxi.db"}, "--db"},
        {"a host name instead of an address", {"--dev", "--listen", "localhost:9000"}, {}, "--listen"},
        {"a port out of range, from LANXI_LISTEN", {"--dev"}, {"LANXI_LISTEN=127.0.0.1:70000"}, "--listen"},
        {"a market host with a path", {"--dev", "--market-history-origin", "http://127.0.0.1:9100/api"}, {},
         "--market-history-origin"},
        {"a market token that is no 32 lower-case hex digits, from LANXI_MARKET_TOKEN", {"--dev"},
         {"LANXI_MARKET_TOKEN=7E31C0B9D24A58F6E0C1B7A3D9F2E6C4"}, "--market-token"},
        {"a signing key file that cannot be read", {"--sign-key-file", "/nonexistent/lanxi-key"}, {},
         "cannot read /nonexistent/lanxi-key"},
        {"an empty signing key file, from LANXI_SIGN_KEY_FILE", {}, {"LANXI_SIGN_KEY_FILE=/dev/null"}, "is empty"},
        {"a signing key given twice", {"--sign-key", "a-private-key", "--sign-key-file", "/dev/null"}, {}, "excludes"},
        {"an SMS webhook file that cannot be read", {"--dev", "--sms-webhook-file", "/nonexistent/hook"}, {},
         "cannot read /nonexistent/hook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        auto args = c.args;
        // Added to every row, so that a server which starts after all stays out of the default
        // folder, and so that the last check knows where to look.
        args.insert(args.end(), {"--data-dir", (dir.path() / "data").string()});
        ChildProcess server(serverProgram(), args, c.env, dir.path());

        const auto status = server.waitForExit(15s);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_NE(*status, 0);
        EXPECT_NE(server.standardError().find(c.reason), std::string::npos) << server.standardError();
        // Options must be refused before anything is written: a failed start leaves no data folder
        // behind.
        EXPECT_FALSE(fs::exists(dir.path() / "data"));
    }
}

TEST(ServerProcessTest, TakesItsSettingsFromTheEnvironment) {
    const TempDir dir;
    // No command-line options at all: the address, the data folder, a private key and an SMS
    // webhook (which allow starting without --dev) all come from LANXI_* variables.
    const fs::path dataDir = dir.path() / "nested" / "data";
    // The webhook is plain http and still accepted, since it points to this machine; the table of
    // refused options has the same scheme with another host.
    ChildProcess server(serverProgram(), {},
                        {"LANXI_LISTEN=127.0.0.1:0", "LANXI_DATA_DIR=" + dataDir.string(),
                         "LANXI_SIGN_KEY=a-private-production-key", "LANXI_SMS_WEBHOOK=http://127.0.0.1:9/sms"},
                        dir.path());

    const auto port = server.waitUntilListening();
    EXPECT_NE(port, 9000);  // the default would have been used had LANXI_LISTEN been ignored
    // The line must name the port really bound, not the 0 that was asked for.
    EXPECT_EQ(server.standardOutput(), "listening on 127.0.0.1:" + std::to_string(port) + "\n");
    // Neither "nested" nor "data" exists beforehand, so the server has to create both levels.
    ASSERT_TRUE(fs::is_directory(dataDir));
    EXPECT_EQ(permissionsOf(dataDir), fs::perms::owner_all);
    EXPECT_EQ(server.stop(), 0);
}

// The service's way: the signing key and the SMS webhook come from files named by variables, so
// neither is on the command line or in the settings; a trailing line ending is not part of them.
TEST(ServerProcessTest, ReadsItsSecretsFromFiles) {
    const TempDir dir;
    // Plays the SMS gateway, answering 200 and counting what arrives. It must exist before the
    // webhook file is written, since its port goes into the address.
    WebhookResponder gateway(200);
    const fs::path keyFile = dir.path() / "sign-key";
    const fs::path hookFile = dir.path() / "sms-webhook";
    // The unnamed stream is closed at the end of the statement, so the content is on disk before
    // the server starts.
    std::ofstream(keyFile) << "a-key-from-a-file\n";
    std::ofstream(hookFile) << "http://127.0.0.1:" << gateway.port() << "/sms?token=gateway-secret\n";
    ChildProcess server(serverProgram(), {"--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string()},
                        {"LANXI_SIGN_KEY_FILE=" + keyFile.string(), "LANXI_SMS_WEBHOOK_FILE=" + hookFile.string()},
                        dir.path());
    const auto port = server.waitUntilListening();

    // Signed with the file's key less its line ending: accepted; with another key: refused.
    const auto sent = HttpClient(port).post("/api/system/sms/send?telephone=13800138000&event=loginOrReg", "{}",
                                            signedHeaders({}, "a-key-from-a-file"));
    EXPECT_EQ(nlohmann::json::parse(sent.body).at("code"), 200) << sent.body;
    // The request reaching the gateway shows that the address from the file was usable without its
    // line ending.
    ASSERT_TRUE(gateway.waitForRequests(1));
    // The counterpart to the accepted request: without it, a server that checked no signatures at
    // all would pass too.
    const auto forged = HttpClient(port).get("/api/system/notice/query", signedHeaders({}, "another-key"));
    EXPECT_EQ(nlohmann::json::parse(forged.body).at("code"), 401) << forged.body;
    EXPECT_EQ(server.stop(), 0);

    // An unusable address is refused without being written out: it may carry the gateway's secret.
    std::ofstream(hookFile) << "http://192.0.2.1/sms?token=gateway-secret";
    // The same key file and data folder as before, so the rewritten webhook file is the only thing
    // that changed: plain http, now to another host.
    ChildProcess refused(serverProgram(), {"--data-dir", (dir.path() / "data").string()},
                         {"LANXI_SIGN_KEY_FILE=" + keyFile.string(), "LANXI_SMS_WEBHOOK_FILE=" + hookFile.string()},
                         dir.path());
    const auto status = refused.waitForExit(15s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_NE(*status, 0);
    EXPECT_NE(refused.standardError().find("does not hold a usable address"), std::string::npos)
        << refused.standardError();
    // The failure output is searched for the token in the address, which must not appear even
    // though the message is about that address.
    EXPECT_EQ(refused.standardError().find("gateway-secret"), std::string::npos) << refused.standardError();
}

// A service manager that asked (NOTIFY_SOCKET, a path or an abstract name) hears "READY=1" once
// the server serves and "STOPPING=1" when a stop signal came.
TEST(ServerProcessTest, TellsTheServiceManagerWhenReadyAndWhenStopping) {
    for (const bool abstract : {false, true}) {
        SCOPED_TRACE(abstract ? "abstract socket name" : "socket path");
        const TempDir dir;
        // A leading "@" is the usual way to write an abstract name in NOTIFY_SOCKET. Such names
        // are not files and do not live in the TempDir, so the process id keeps test programs
        // running side by side apart.
        const std::string name = abstract ? "@lanxi-notify-" + std::to_string(::getpid()) : (dir.path() / "notify").string();
        // Datagrams keep message borders: each recv() gives exactly one notification, even if two
        // are waiting.
        const int manager = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(manager, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name has to fit into sun_path, 108 bytes on Linux. The rest of the structure is
        // zero, which ends a socket path.
        std::copy(name.begin(), name.end(), address.sun_path);
        if (abstract) {
            // In the address itself an abstract name begins with a zero byte where the text has
            // "@".
            address.sun_path[0] = '\0';
        }
        // Every byte within the length belongs to an abstract name, trailing zeros included. With
        // the size of the whole structure the socket would be bound to a longer name than the one
        // the server is told.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        // Bound before the server starts, or its first message would have nowhere to go.
        ASSERT_EQ(::bind(manager, reinterpret_cast<const sockaddr*>(&address), length), 0) << strerror(errno);
        // Limits each recv() to 15 seconds, so a message that never comes fails the comparison
        // instead of blocking the test.
        const timeval patience{15, 0};
        ::setsockopt(manager, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // A timeout or an error becomes "(nothing)", which reads clearly in a failed comparison.
        const auto nextMessage = [manager] {
            char buffer[256];
            const auto n = ::recv(manager, buffer, sizeof buffer, 0);
            return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("(nothing)");
        };

        ChildProcess server(serverProgram(), devArgs(dir), {"NOTIFY_SOCKET=" + name}, dir.path());
        const auto port = server.waitUntilListening();
        // The message waits in the socket until it is read, so it does not matter whether it was
        // sent before or after the port became known.
        EXPECT_EQ(nextMessage(), "READY=1");
        EXPECT_EQ(HttpClient(port).get("/").status, 200);
        EXPECT_EQ(server.stop(), 0) << server.standardError();
        // stop() has already returned the exit status here; the datagram outlives its sender in
        // the manager's socket.
        EXPECT_EQ(nextMessage(), "STOPPING=1");
        ::close(manager);
    }
}

TEST(ServerProcessTest, DefaultDataFolderFollowsXdgDataHome) {
    const TempDir dir;
    // No --data-dir is given, since it would hide the default under test.
    ChildProcess server(serverProgram(), {"--dev", "--listen", "127.0.0.1:0"}, {"XDG_DATA_HOME=" + dir.path().string()},
                        dir.path());

    server.waitUntilListening();
    EXPECT_TRUE(fs::is_directory(dir.path() / "lanxi-server"));
}

TEST(ServerProcessTest, ConnectionThatStallsMidRequestIsClosedAfterTheIoTimeout) {
    const TempDir dir;
    auto args = devArgs(dir);
    args.insert(args.end(), {"--io-timeout", "1"});
    ChildProcess server(serverProgram(), args, {}, dir.path());
    const auto port = server.waitUntilListening();

    // A plain socket, so that the request can be left unfinished on purpose.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const timeval patience{20, 0};  // far beyond the server's 1 s, so only the server can end this
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The header promises 100 bytes and one is sent, so the server is left waiting for 99 that
    // never come.
    const std::string partial = "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{";
    ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);

    char buffer[256];
    const auto received = ::recv(fd, buffer, sizeof buffer, 0);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    // An orderly close reads as 0 and a reset as ECONNRESET; both mean the server ended it. Any
    // reply bytes fail the check, and so does the test's own 20 second timeout, which gives a
    // different error.
    EXPECT_TRUE(received == 0 || (received < 0 && error == ECONNRESET)) << received << " " << strerror(error);
    EXPECT_EQ(HttpClient(port).get("/").status, 200);  // and it still serves others
}

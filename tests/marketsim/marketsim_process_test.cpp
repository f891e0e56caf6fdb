/*
 * Runs the simulator as a real child process and checks what can be seen from outside: HTTP
 * statuses, exit status, output and the listening port. Tests that start it themselves mostly pass
 * port 0, so the system picks a free one, and must wait until it listens before they know where to
 * connect. Each such process gets a temporary directory that outlives it.
 */
#include "test_services.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

TEST(MarketsimHttpTest, UnknownPathAnswers404) {
    TestServices services;
    const HttpClient client(services.marketsim().port());
    for (const std::string target : {"/", "/no/such/path", "/api/qt/stock/gets?secid=1.000001&_=1700000000000"}) {
        SCOPED_TRACE(target);
        const HttpResponse response = client.get(target);
        EXPECT_EQ(response.status, 404);
        EXPECT_FALSE(response.body.empty());
    }
    // The same path answers GET with 404, so the method is refused before the path is looked up.
    EXPECT_EQ(client.post("/", "{}").status, 405);
}

TEST(MarketsimProcessTest, StopSignalEndsWithStatusZeroAndClosesTheListener) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const TempDir dir;
        ChildProcess marketsim(marketsimProgram(), {"--listen", "127.0.0.1:0"}, {}, dir.path());
        const auto port = marketsim.waitUntilListening();
        EXPECT_EQ(HttpClient(port).get("/").status, 404);

        EXPECT_EQ(marketsim.stop(signal), 0) << marketsim.standardError();
        // A refused connection shows that the port was released, not merely that the process
        // ended.
        EXPECT_THROW(HttpClient(port).get("/"), std::runtime_error);
    }
}

TEST(MarketsimProcessTest, BusyPortFailsWithOneClearLine) {
    const TempDir dir;
    ChildProcess first(marketsimProgram(), {"--listen", "127.0.0.1:0"}, {}, dir.path());
    const std::string address = "127.0.0.1:" + std::to_string(first.waitUntilListening());

    // The first process must still be running here, since it is what holds the port.
    ChildProcess second(marketsimProgram(), {"--listen", address}, {}, dir.path());

    const auto status = second.waitForExit(15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    EXPECT_EQ(second.standardError(), "lanxi-marketsim: cannot listen on " + address + ": address already in use\n");
}

TEST(MarketsimProcessTest, TakesItsAddressFromTheEnvironment) {
    const TempDir dir;
    ChildProcess marketsim(marketsimProgram(), {}, {"LANXI_MARKETSIM_LISTEN=127.0.0.1:0"}, dir.path());

    const auto port = marketsim.waitUntilListening();
    EXPECT_NE(port, 9100);  // the default would have been used had the variable been ignored
    EXPECT_EQ(marketsim.standardOutput(), "listening on 127.0.0.1:" + std::to_string(port) + "\n");
}

// The HTTP edge of lanxi-server over raw loopback sockets: the worker queue, bodies counted as
// they arrive, keep-alive, the client address behind a trusted proxy, and the connections one
// address may keep open.

#include "server_test_base.h"
#include "webhook_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace {

using nlohmann::json;

// One client connection that writes bytes as given and reads replies as they come.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const timeval patience{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect");
        }
    }
    ~RawConnection() { ::close(fd_); }

    // False once the server has closed or reset the connection.
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next whole reply (head and a Content-Length body), or "" when the connection ends first.
    std::string readReply() {
        for (;;) {
            const auto headEnd = buffered_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const auto at = buffered_.find("Content-Length: ");
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(buffered_.substr(at + 16));
                if (buffered_.size() >= headEnd + 4 + length) {
                    std::string reply = buffered_.substr(0, headEnd + 4 + length);
                    buffered_.erase(0, reply.size());
                    return reply;
                }
            }
            char chunk[4096];
            const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return {};
            }
            buffered_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // True when the server closes the connection (orderly or by reset) within the read time-out.
    bool closedByServer() {
        char chunk[4096];
        for (;;) {
            const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) {
                return true;
            }
            if (n < 0) {
                return false;
            }
        }
    }

private:
    int fd_;
    std::string buffered_;
};

std::string requestHead(const std::string& method, const std::string& target, const HttpHeaders& extra) {
    std::string head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : signedHeaders()) {
        head += name + ": " + value + "\r\n";
    }
    for (const auto& [name, value] : extra) {
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

std::string chunked(const std::string& body, std::size_t chunkSize) {
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string piece = body.substr(at, chunkSize);
        char size[20];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

json envelopeOf(const std::string& reply) {
    return json::parse(reply.substr(reply.find("\r\n\r\n") + 4));
}

const std::string noticeRequest = requestHead("GET", "/api/system/notice/query", {});

class ListenerTest : public ServerTest {};

} // namespace

TEST_P(ListenerTest, ChunkedBodiesCountAgainstTheRouteLimitAsTheyArrive) {
    const auto tokens = login("13800138000");
    const HttpHeaders headers{{"Authorization", "Bearer " + tokens.at("access_token").get<std::string>()},
                              {"Content-Type", "application/json"},
                              {"Transfer-Encoding", "chunked"}};
    {
        SCOPED_TRACE("a body in one-byte chunks arrives whole");
        RawConnection connection(server().port());
        connection.write(requestHead("POST", "/api/usercenter/update/info", headers) +
                         chunked(R"({"nickname":"小溪"})", 1));
        const json reply = envelopeOf(connection.readReply());
        EXPECT_CODE(reply, 200);
        EXPECT_EQ(reply.at("data").at("nickname"), "小溪");
    }
    {
        // The nickname route takes 1 MiB; the avatar route takes more, so this limit is the route's.
        SCOPED_TRACE("past the route's limit the request is cut before the rest is sent");
        RawConnection connection(server().port());
        connection.write(requestHead("POST", "/api/usercenter/update/info", headers));
        const std::string piece = chunked(std::string(64 * 1024, 'a'), 64 * 1024);
        const std::string withoutEnd = piece.substr(0, piece.size() - 5);  // no last chunk
        for (int i = 0; i < 17; ++i) {
            ASSERT_TRUE(connection.write(withoutEnd));
        }
        const std::string reply = connection.readReply();
        ASSERT_FALSE(reply.empty());
        EXPECT_NE(reply.find("Connection: close"), std::string::npos);
        const json envelope = envelopeOf(reply);
        EXPECT_CODE(envelope, 413);
        EXPECT_NE(envelope.at("message").get<std::string>().find("1 MiB"), std::string::npos);
        EXPECT_TRUE(connection.closedByServer());
    }
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
}

TEST_P(ListenerTest, KeepAliveAnswersPipelinedRequestsInOrder) {
    RawConnection connection(server().port());
    connection.write(noticeRequest + requestHead("GET", "/api/system/settings/nosuch", {}) + noticeRequest);
    EXPECT_CODE(envelopeOf(connection.readReply()), 200);
    EXPECT_CODE(envelopeOf(connection.readReply()), 404);
    EXPECT_CODE(envelopeOf(connection.readReply()), 200);
}

TEST_P(ListenerTest, ClientAddressComesFromForwardedForOnlyThroughTheTrustedProxy) {
    const auto notice = [](const HttpHeaders& headers) {
        return requestHead("GET", "/api/system/notice/query", headers);
    };
    const std::string forwarded = notice({{"X-Forwarded-For", "198.51.100.9, 203.0.113.7"}});
    // A trailer after a chunked body is no header: the client cannot name itself in one, nor in
    // one followed by another.
    const std::string trailer =
        notice({{"X-Forwarded-For", "198.51.100.20"}, {"Transfer-Encoding", "chunked"}}) +
        "0\r\nX-Forwarded-For: 192.0.2.66\r\nX-Checksum: 1\r\n\r\n";
    // The access log is written out by the time the server has ended.
    const auto logOf = [this](const std::vector<std::string>& requests) {
        RawConnection connection(server().port());
        for (const auto& request : requests) {
            connection.write(request);
            EXPECT_CODE(envelopeOf(connection.readReply()), 200);
        }
        server().process().stop();
        return server().process().standardError();
    };

    const std::string direct = logOf({forwarded});
    EXPECT_NE(direct.find("access GET /api/system/notice/query 200 code=200 "), std::string::npos) << direct;
    EXPECT_NE(direct.find(" 127.0.0.1\n"), std::string::npos) << direct;
    EXPECT_EQ(direct.find("203.0.113.7"), std::string::npos) << direct;

    server().restart({"--trusted-proxy", "127.0.0.1"});
    const std::string proxied = logOf({forwarded, notice({{"X-Forwarded-For", "not an address"}}), trailer});
    // The proxy appends the address it saw; what the client claimed before it is not believed.
    EXPECT_NE(proxied.find(" 203.0.113.7\n"), std::string::npos) << proxied;
    EXPECT_EQ(proxied.find("198.51.100.9"), std::string::npos) << proxied;
    EXPECT_NE(proxied.find(" 127.0.0.1\n"), std::string::npos) << proxied;
    EXPECT_NE(proxied.find(" 198.51.100.20\n"), std::string::npos) << proxied;
    EXPECT_EQ(proxied.find("192.0.2.66"), std::string::npos) << proxied;
}

// Past its cap an address's next connection is closed unread, with one security line a minute
// however often it tries; a closed connection makes room again; the trusted proxy is not counted.
TEST_P(ListenerTest, ConnectionsPastThePerAddressCapAreClosedUnread) {
    server().restart({"--max-connections-per-address", "2"});
    RawConnection first(server().port());
    auto second = std::make_unique<RawConnection>(server().port());
    for (RawConnection* open : {&first, second.get()}) {
        ASSERT_TRUE(open->write(noticeRequest));
        ASSERT_CODE(envelopeOf(open->readReply()), 200);
    }
    for (int i = 0; i < 3; ++i) {
        RawConnection over(server().port());
        over.write(noticeRequest);
        EXPECT_EQ(over.readReply(), "") << "connection " << i + 3 << " was read";
    }
    ASSERT_TRUE(first.write(noticeRequest));
    EXPECT_CODE(envelopeOf(first.readReply()), 200);

    second.reset();
    // The server sees the close a moment later; until then a new connection is still one too many.
    std::string reply;
    for (int tries = 0; tries < 200 && reply.empty(); ++tries) {
        RawConnection again(server().port());
        again.write(noticeRequest);
        reply = again.readReply();
    }
    ASSERT_FALSE(reply.empty());
    EXPECT_CODE(envelopeOf(reply), 200);
    server().process().stop();
    const std::string log = server().process().standardError();
    const std::string line = "security: limit-address-connections user=- address=127.0.0.1\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;

    server().restart({"--max-connections-per-address", "2", "--trusted-proxy", "127.0.0.1"});
    std::vector<std::unique_ptr<RawConnection>> proxied;
    for (int i = 0; i < 4; ++i) {
        proxied.push_back(std::make_unique<RawConnection>(server().port()));
        ASSERT_TRUE(proxied.back()->write(noticeRequest));
        EXPECT_CODE(envelopeOf(proxied.back()->readReply()), 200);
    }
}

LANXI_ON_BOTH_DATABASES(ListenerTest);

// With its one worker held up by an SMS gateway that does not answer, the server still reads
// requests: the queue fills, and the request past it is answered HTTP 503 at once, while the
// health check, outside the queue, still answers.
TEST(ListenerQueueTest, FullQueueAnswers503AtOnceWhileAWorkerIsBusy) {
    WebhookResponder gateway(200, /*hold=*/true);
    const TempDir dir;
    ChildProcess server(serverProgram(),
                        {"--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--sign-key",
                         "private-test-key", "--workers", "1", "--sms-webhook",
                         "http://127.0.0.1:" + std::to_string(gateway.port()) + "/sms"},
                        {}, dir.path());
    const auto port = server.waitUntilListening();
    auto send = std::async(std::launch::async, [port] {
        return HttpClient(port).post("/api/system/sms/send?telephone=13800138000&event=loginOrReg", "{}",
                                     signedHeaders({}, "private-test-key"));
    });
    ASSERT_TRUE(gateway.waitForRequests(1));

    // One worker, 16 places in its queue: of 17 more requests exactly one finds no place.
    const std::string notice = [] {
        std::string head = "GET /api/system/notice/query HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [name, value] : signedHeaders({}, "private-test-key")) {
            head += name + ": " + value + "\r\n";
        }
        return head + "\r\n";
    }();
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < 17; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(port));
        waiting.back()->write(notice);
    }
    std::vector<std::future<std::string>> replies;
    for (auto& connection : waiting) {
        replies.push_back(std::async(std::launch::async, [&connection] { return connection->readReply(); }));
    }
    // The refusal comes while the gateway still holds the worker; the queued ones only after.
    const auto readyOnes = [&replies] {
        std::vector<std::size_t> ready;
        for (std::size_t i = 0; i < replies.size(); ++i) {
            if (replies[i].wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
                ready.push_back(i);
            }
        }
        return ready;
    };
    for (int tries = 0; tries < 500 && readyOnes().empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto ready = readyOnes();
    ASSERT_EQ(ready.size(), 1u);
    const std::size_t busyAt = ready.front();
    // The status line says so too, for a balancer to send the request elsewhere.
    const std::string refusal = replies[busyAt].get();
    EXPECT_TRUE(refusal.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << refusal;
    const json refused = envelopeOf(refusal);
    EXPECT_CODE(refused, 503);
    EXPECT_EQ(refused.at("message"), "服务繁忙，请稍后再试");
    // The health check is not queued: a full queue does not fail it.
    const HttpResponse health = HttpClient(port).get("/api/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_CODE(json::parse(health.body), 200);
    EXPECT_EQ(send.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    gateway.release();
    EXPECT_CODE(json::parse(send.get().body), 200);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i != busyAt) {
            EXPECT_CODE(envelopeOf(replies[i].get()), 200);
        }
    }
}

// SIGTERM while a request is in hand: new connections are refused and an idle keep-alive one is
// closed at once, but the request in hand is answered, saying the connection closes, before the
// server exits with status 0.
TEST(ListenerStopTest, StopSignalAnswersTheRequestInHandThenExits) {
    WebhookResponder gateway(200, /*hold=*/true);
    const TempDir dir;
    ChildProcess server(serverProgram(),
                        {"--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--sign-key",
                         "private-test-key", "--sms-webhook",
                         "http://127.0.0.1:" + std::to_string(gateway.port()) + "/sms"},
                        {}, dir.path());
    const auto port = server.waitUntilListening();
    const auto signedHead = [](const std::string& requestLine, const std::string& extra) {
        std::string head = requestLine + "\r\nHost: 127.0.0.1\r\n" + extra;
        for (const auto& [name, value] : signedHeaders({}, "private-test-key")) {
            head += name + ": " + value + "\r\n";
        }
        return head + "\r\n";
    };

    RawConnection idle(port);
    ASSERT_TRUE(idle.write(signedHead("GET /api/system/notice/query HTTP/1.1", "")));
    ASSERT_NE(idle.readReply().find("HTTP/1.1 200"), std::string::npos);
    RawConnection inHand(port);
    ASSERT_TRUE(inHand.write(signedHead("POST /api/system/sms/send?telephone=13800138000&event=loginOrReg HTTP/1.1",
                                        "Content-Type: application/json\r\nContent-Length: 2\r\n") +
                             "{}"));
    ASSERT_TRUE(gateway.waitForRequests(1));

    server.signal(SIGTERM);
    EXPECT_TRUE(idle.closedByServer());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool refused = false;
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        try {
            RawConnection late(port);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const std::runtime_error&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused) << "still accepting after SIGTERM";
    EXPECT_FALSE(server.waitForExit(std::chrono::milliseconds(300)).has_value()) << "left the request in hand";

    gateway.release();
    const std::string reply = inHand.readReply();
    EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_EQ(json::parse(reply.substr(reply.find("\r\n\r\n") + 4)).at("code"), 200) << reply;
    EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0) << server.standardError();
}

// Production SMS delivery through a webhook, against a small responder on loopback.

#include "server_test_base.h"
#include "webhook_responder.h"

namespace {

using nlohmann::json;

// A production-style server: no --dev, a private key, the webhook as its sender.
std::unique_ptr<ChildProcess> startWithWebhook(const TempDir& dir, std::uint16_t webhookPort) {
    // The server works inside the caller's directory, so that directory must outlive the returned
    // process. Listening on port 0 lets the system pick a free port, which callers read from
    // port() once the wait below is over.
    auto server = std::make_unique<ChildProcess>(
        serverProgram(),
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(),
                                 "--sign-key", "private-test-key", "--sms-webhook",
                                 "http://127.0.0.1:" + std::to_string(webhookPort) + "/sms"},
        std::vector<std::string>{}, dir.path());
    server->waitUntilListening();
    return server;
}

json sendCode(std::uint16_t port) {
    // The key must be the one given to --sign-key in startWithWebhook().
    auto headers = signedHeaders({}, "private-test-key");
    const auto response =
        HttpClient(port).post("/api/system/sms/send?telephone=13800138000&event=loginOrReg", "{}", headers);
    return json::parse(response.body);
}

} // namespace

TEST(SmsWebhookTest, PostsTheCodeToTheGatewayAndNothingToTheOutbox) {
    // The order of these three matters: locals are destroyed in reverse, so the server goes before
    // the directory and the gateway it uses.
    const WebhookResponder gateway(200);
    const TempDir dir;
    const auto server = startWithWebhook(dir, gateway.port());

    EXPECT_CODE(sendCode(server->port()), 200);
    // Stops the test here if nothing arrived, since the next line reads the first body.
    ASSERT_EQ(gateway.bodies().size(), 1u);
    const json sent = json::parse(gateway.bodies()[0]);
    EXPECT_EQ(sent.at("telephone"), "13800138000");
    EXPECT_EQ(sent.at("event"), "loginOrReg");
    EXPECT_EQ(sent.at("code").get<std::string>().size(), 6u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "sms-outbox.txt"));
}

TEST(SmsWebhookTest, GatewayFailureIsReportedAndTheCodeIsUnusable) {
    const WebhookResponder gateway(500);
    const TempDir dir;
    const auto server = startWithWebhook(dir, gateway.port());

    const json reply = sendCode(server->port());
    EXPECT_CODE(reply, 503);
    ASSERT_EQ(gateway.bodies().size(), 1u);
    // The gateway received the real code before answering 500, so the test can try a correct code.
    // The 400 below therefore means that the failed delivery made it unusable, not that it was
    // mistyped.
    const std::string code = json::parse(gateway.bodies()[0]).at("code");
    auto headers = signedHeaders({}, "private-test-key");
    headers.emplace_back("Content-Type", "application/json");
    const auto login = HttpClient(server->port())
                           .post("/api/auth/web/login", json{{"mobile", "13800138000"}, {"code", code}}.dump(), headers);
    EXPECT_CODE(json::parse(login.body), 400);
}

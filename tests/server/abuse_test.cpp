// Guessing and flooding: parallel guesses of a code or password, limits per client address (also
// behind a trusted proxy, an IPv6 client by its /64) and the daily cap of code sends.

#include "server_test_base.h"

#include <future>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";

// "13800000000" + i: a different number for each send, so that no per-number limit interferes.
std::string numberNo(int i) {
    return std::to_string(13800000000LL + i);
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs `request` for each of `inputs` at once and returns the replies in order.
template <typename Input, typename Request>
std::vector<json> inParallel(const std::vector<Input>& inputs, Request request) {
    std::vector<std::future<json>> replies;
    for (const Input& input : inputs) {
        replies.push_back(std::async(std::launch::async, [&request, input] { return request(input); }));
    }
    std::vector<json> results;
    for (auto& reply : replies) {
        results.push_back(reply.get());
    }
    return results;
}

std::size_t countReplies(const std::vector<json>& replies, int code, const std::string& message = {}) {
    return std::count_if(replies.begin(), replies.end(), [&](const json& reply) {
        return reply.at("code") == code && (message.empty() || reply.at("message") == message);
    });
}

} // namespace

class AbuseTest : public ServerTest {
protected:
    // Restarts the server on the same data with `options` and its clock moved by `offset`.
    void start(std::vector<std::string> options, std::chrono::seconds offset = {}) {
        options.insert(options.end(), {"--dev-clock-offset", std::to_string(offset.count())});
        server().restart(options);
        api() = ApiClient(server().port());
        api().setClockSkew(offset);
        skew_ = offset;
    }
    json sendCode(const std::string& telephone, const HttpHeaders& extraHeaders = {}) {
        auto headers = signedHeaders(skew_);
        headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
        return json::parse(HttpClient(server().port())
                               .post("/api/system/sms/send?telephone=" + telephone + "&event=loginOrReg", "", headers)
                               .body);
    }
    json codeLogin(const std::string& telephone, const std::string& code) {
        return api().post("/auth/web/login", {{"mobile", telephone}, {"code", code}});
    }
    json passwordLogin(const std::string& telephone, const std::string& password) {
        return api().post("/auth/login", {{"mobile", telephone}, {"password", password}});
    }
    std::string log() { return server().process().standardError(); }

private:
    std::chrono::seconds skew_{0};
};
LANXI_ON_BOTH_DATABASES(AbuseTest);

// Many workers judge guesses at once, yet no more are judged than the code allows.
TEST_P(AbuseTest, ParallelCodeGuessesGetNoMoreThanFiveTries) {
    start({"--workers", "20"});
    ASSERT_CODE(sendCode(number), 200);
    const std::string right = latestSmsCode(server().dataDir(), number).value();
    std::vector<std::string> guesses;
    for (int i = 0; i < 20; ++i) {
        const std::string wrong = std::to_string(100000 + i);
        guesses.push_back(i == 10 ? right : wrong == right ? std::to_string(200000 + i) : wrong);
    }
    const auto replies = inParallel(guesses, [&](const std::string& code) { return codeLogin(number, code); });

    const auto wins = countReplies(replies, 200);
    const auto judgedWrong = countReplies(replies, 400, "验证码错误");
    EXPECT_LE(wins, 1u);
    EXPECT_LE(judgedWrong, 4u);  // the fifth wrong guess reads "too many"
    EXPECT_LE(wins + judgedWrong, 5u);
    EXPECT_EQ(countReplies(replies, 400) + wins, guesses.size());
}

TEST_P(AbuseTest, ParallelPasswordGuessesGetNoMoreThanTenTries) {
    login(number);
    ASSERT_CODE(api().post("/usercenter/reset/password", {{"password", "right-password"}, {"password_two", "right-password"}}),
                200);
    start({"--workers", "20"});
    std::vector<std::string> guesses;
    for (int i = 0; i < 20; ++i) {
        guesses.push_back(i == 10 ? "right-password" : "wrong-password-" + std::to_string(i));
    }
    // A guess that waited too long for a hashing slot was not judged: it is sent again, as a
    // guesser would, so that every guess meets the limit rather than the busy hasher.
    const auto replies = inParallel(guesses, [&](const std::string& password) {
        json reply = passwordLogin(number, password);
        for (int tries = 1; reply.at("code") == 503 && tries < 100; ++tries) {
            reply = passwordLogin(number, password);
        }
        return reply;
    });

    const auto wins = countReplies(replies, 200);
    const auto judgedWrong = countReplies(replies, 400, "手机号或密码错误");
    const auto locked = countReplies(replies, 429);
    const auto busy = countReplies(replies, 503);  // still no hashing slot after every try: not judged
    // Each guess claims a failure before its compare and the right one gives its claim back, so
    // when the right guess is judged early an eleventh guess may be judged after it: the lock-out
    // promises at most ten wrong guesses judged, not ten guesses in all.
    EXPECT_LE(wins, 1u);
    EXPECT_LE(judgedWrong, 10u);
    EXPECT_EQ(wins + judgedWrong + locked + busy, guesses.size());
    EXPECT_EQ(countOf(log(), "security: password-lockout user="), locked);
}

TEST_P(AbuseTest, EachAddressLimitRefusesWithCode429AndALogLine) {
    const struct {
        std::string option, scope;
        std::function<json(int)> attempt;
    } cases[] = {
        {"--limit-sms-minute", "sms-send", [this](int i) { return sendCode(numberNo(i)); }},
        {"--limit-password-logins", "password-login", [this](int i) { return passwordLogin(numberNo(i), "password"); }},
        {"--limit-code-logins", "code-login", [this](int i) { return codeLogin(numberNo(i), "123456"); }},
    };
    int attempts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        start({c.option, "3"});
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(c.attempt(++attempts).at("code"), 429) << "attempt " << i + 1;
        }
        const json refused = c.attempt(++attempts);
        EXPECT_CODE(refused, 429);
        EXPECT_NE(refused.at("message").get<std::string>().find("频繁"), std::string::npos) << refused.dump();
        EXPECT_EQ(countOf(log(), "security: limit-address-" + c.scope + " user=- address=127.0.0.1\n"), 1u) << log();
    }
}

TEST_P(AbuseTest, CodeSendsPerAddressHaveAMinuteAndAnHourWindow) {
    const std::vector<std::string> limits{"--limit-sms-minute", "2", "--limit-sms-hour", "3"};
    start(limits);
    int sends = 0;
    EXPECT_CODE(sendCode(numberNo(++sends)), 200);
    EXPECT_CODE(sendCode(numberNo(++sends)), 200);
    EXPECT_CODE(sendCode(numberNo(++sends)), 429);
    start(limits, 61s);
    EXPECT_CODE(sendCode(numberNo(++sends)), 200);  // the refused send was not counted
    EXPECT_CODE(sendCode(numberNo(++sends)), 429);  // the hour is full
    start(limits, 3601s);
    EXPECT_CODE(sendCode(numberNo(++sends)), 200);
}

// Behind the trusted proxy each client has its own count; without it, a header anyone can send
// changes nothing.
TEST_P(AbuseTest, ForwardedForCountsOnlyFromTheTrustedProxy) {
    start({"--limit-sms-minute", "1", "--trusted-proxy", "127.0.0.1"});
    const auto from = [](const std::string& address) { return HttpHeaders{{"X-Forwarded-For", address}}; };
    EXPECT_CODE(sendCode(numberNo(1), from("192.0.2.1")), 200);
    EXPECT_CODE(sendCode(numberNo(2), from("192.0.2.1")), 429);
    EXPECT_CODE(sendCode(numberNo(3), from("192.0.2.2")), 200);
    EXPECT_EQ(countOf(log(), "security: limit-address-sms-send user=- address=192.0.2.1\n"), 1u) << log();

    start({"--limit-sms-minute", "1"});
    EXPECT_CODE(sendCode(numberNo(4), from("192.0.2.3")), 200);
    EXPECT_CODE(sendCode(numberNo(5), from("192.0.2.4")), 429);
    EXPECT_EQ(countOf(log(), "security: limit-address-sms-send user=- address=127.0.0.1\n"), 1u) << log();
}

// An IPv6 subscriber is given a whole /64 and may take a new address from it for every attempt.
TEST_P(AbuseTest, AnIpv6ClientIsCountedByItsSlash64) {
    start({"--limit-sms-minute", "2", "--trusted-proxy", "127.0.0.1"});
    const auto from = [](const std::string& address) { return HttpHeaders{{"X-Forwarded-For", address}}; };
    EXPECT_CODE(sendCode(numberNo(1), from("2001:db8:1:2::a")), 200);
    EXPECT_CODE(sendCode(numberNo(2), from("2001:db8:1:2:ffff:ffff:ffff:ffff")), 200);
    EXPECT_CODE(sendCode(numberNo(3), from("2001:db8:1:2::b")), 429);
    EXPECT_CODE(sendCode(numberNo(4), from("2001:db8:1:3::a")), 200);
    EXPECT_EQ(countOf(log(), "security: limit-address-sms-send user=- address=2001:db8:1:2::b\n"), 1u) << log();
}

TEST_P(AbuseTest, DailyCapRefusesFurtherSendsWithOneWarning) {
    const std::vector<std::string> cap{"--sms-daily-cap", "2"};
    start(cap);
    EXPECT_CODE(sendCode(numberNo(1)), 200);
    EXPECT_CODE(sendCode(numberNo(2)), 200);
    for (const int over : {3, 4, 5}) {
        SCOPED_TRACE(over);
        const json refused = sendCode(numberNo(over));
        EXPECT_CODE(refused, 429);
        EXPECT_NE(refused.at("message").get<std::string>().find("今日"), std::string::npos) << refused.dump();
        EXPECT_FALSE(latestSmsCode(server().dataDir(), numberNo(over)));
    }
    EXPECT_EQ(countOf(log(), "warning: the daily cap of 2 code sends"), 1u) << log();

    start(cap, 24h);
    EXPECT_CODE(sendCode(numberNo(6)), 200);
}

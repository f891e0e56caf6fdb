// Ending logins: logout, a changed number, and the security lines these and a reused refresh
// token leave.

#include "server_test_base.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";

// The "security: …" lines the server has written so far.
std::vector<std::string> securityLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Only lines that begin with the prefix count, so the same words further along in another
        // message are left out.
        if (line.starts_with("security: ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

class SessionTest : public ServerTest {
protected:
    json refresh(const json& refreshToken) {
        // The refresh token travels as the bare text body, not as JSON. get<std::string>() yields
        // it without the quotes that dump() would add.
        return json::parse(api().send("POST", "/auth/token/refresh", refreshToken.get<std::string>(), "text/plain").body);
    }
    // Whether each token of the pair still works.
    std::pair<int, int> codesOf(const json& tokens) {
        // This leaves the shared client on the pair's access token. It also spends the refresh
        // token when that still works, so ask only once per pair: a second call would get 401 for
        // the refresh even on a live login.
        useToken(tokens.at("access_token"));
        const int access = api().get("/usercenter/profile").at("code");
        return {access, refresh(tokens.at("refresh_token")).at("code")};
    }
    std::vector<std::string> security() { return securityLines(server().process().standardError()); }
};
LANXI_ON_BOTH_DATABASES(SessionTest);

TEST_P(SessionTest, LogoutEndsTheWholeLoginAndOnlyIt) {
    const json phone = login(number);
    restartWithClockOffset(61s);  // one code per number and minute
    const json laptop = login(number);

    // After the second login the client carries the laptop's token. The phone's has to be put back
    // first, or the logout would end the wrong login.
    useToken(phone.at("access_token"));
    EXPECT_EQ(api().post("/auth/logout"), (json{{"code", 200}, {"message", "已退出登录"}, {"data", nullptr}}));
    EXPECT_EQ(codesOf(phone), std::pair(401, 401));
    EXPECT_EQ(codesOf(laptop), std::pair(200, 200));

    useToken("");
    EXPECT_CODE(api().post("/auth/logout"), 401);
}

TEST_P(SessionTest, NumberChangeEndsTheOtherLoginsAndSaysSoInTheLog) {
    const json phone = login(number);
    restartWithClockOffset(61s);
    const json laptop = login(number);
    const std::string newNumber = "13700137000";
    // The request runs under the laptop's login, the latest one, and the code goes to the new
    // number. The event has to be changeMobile, since a code serves only the event it was sent
    // for.
    ASSERT_CODE(api().post("/system/sms/send?telephone=" + newNumber + "&event=changeMobile"), 200);
    const std::string code = latestSmsCode(server().dataDir(), newNumber).value();
    ASSERT_CODE(api().post("/usercenter/update/mobile", {{"mobile", newNumber}, {"code", code}}), 200);

    const json profile = api().get("/usercenter/profile").at("data");
    EXPECT_EQ(profile.at("telephone"), newNumber);
    EXPECT_EQ(codesOf(phone), std::pair(401, 401));
    EXPECT_EQ(codesOf(laptop), std::pair(200, 200));  // the login that made the change stays
    const json userId = profile.at("id");
    // Comparing the whole list also shows that the phone's refused refresh above left no
    // token-reuse line: a token of an ended login is not a reused one.
    EXPECT_EQ(security(), std::vector<std::string>{"security: number-change user=" + userId.dump() +
                                                   " address=127.0.0.1"});
    // The whole error output is searched, not just the security lines. Neither number, nor the
    // code, nor the refresh token may turn up there; the log names the user by id.
    for (const std::string& secret : {number, newNumber, code, phone.at("refresh_token").get<std::string>()}) {
        EXPECT_EQ(server().process().standardError().find(secret), std::string::npos) << secret;
    }
}

TEST_P(SessionTest, PasswordChangeAndTokenReuseAreLogged) {
    const json tokens = login(number);
    ASSERT_CODE(api().post("/usercenter/reset/password", {{"password", "a-new-password"}, {"password_two", "a-new-password"}}),
                200);
    const json userId = api().get("/usercenter/profile").at("data").at("id");
    // This first refresh must succeed, because it is what spends the token. Only then does sending
    // it again count as reuse.
    ASSERT_CODE(refresh(tokens.at("refresh_token")), 200);
    EXPECT_CODE(refresh(tokens.at("refresh_token")), 401);
    EXPECT_CODE(refresh(json("no-such-token")), 401);  // unknown, not reused: no line

    // The order is checked too: the password change comes first, then the one reuse. Three
    // refreshes were sent, but the successful one and the unknown token add nothing.
    EXPECT_EQ(security(), (std::vector<std::string>{"security: password-change user=" + userId.dump() +
                                                        " address=127.0.0.1",
                                                    "security: token-reuse user=" + userId.dump() + " address=127.0.0.1"}));
}

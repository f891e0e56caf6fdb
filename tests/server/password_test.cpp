// Setting a password and logging in with it.

#include "server_test_base.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";

} // namespace

// Both helpers return the whole JSON reply, so a test can check just its code or compare the full
// body. setPassword sends no telephone number: it acts on whoever logged in last, so login() has
// to come before it.
class PasswordTest : public ServerTest {
protected:
    json setPassword(const std::string& password, const std::string& again) {
        return api().post("/usercenter/reset/password", {{"password", password}, {"password_two", again}});
    }
    json passwordLogin(const std::string& telephone, const std::string& password) {
        return api().post("/auth/login",
                          {{"mobile", telephone}, {"method", "0"}, {"password", password}, {"platform", "macOS"}});
    }
};
LANXI_ON_BOTH_DATABASES(PasswordTest);

TEST_P(PasswordTest, PasswordRules) {
    login(number);
    const struct {
        std::string password, again;
        int code;
    } cases[] = {
        {"abcdefg", "abcdefg", 400},                      // 7 characters
        {std::string(31, 'a'), std::string(31, 'a'), 400},
        {"abcdefgh", "abcdefgH", 400},                    // not equal
        {"abcdefgh", "abcdefgh", 200},
        {std::string(30, 'a'), std::string(30, 'a'), 200},
        {"岚溪理财的密码", "岚溪理财的密码", 400},        // 7 characters, 21 bytes
        {"岚溪理财的新密码", "岚溪理财的新密码", 200},    // 8 characters
    };
    // The cases share one account and run in order, so each accepted password replaces the one
    // before. The login after the loop needs the last accepted case, so a new 200 case belongs
    // above it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + " / " + c.again);
        EXPECT_CODE(setPassword(c.password, c.again), c.code);
    }
    EXPECT_CODE(passwordLogin(number, "岚溪理财的新密码"), 200);
}

TEST_P(PasswordTest, LoginByPassword) {
    login(number);
    ASSERT_CODE(setPassword("right-password", "right-password"), 200);

    const json ok = passwordLogin(number, "right-password");
    ASSERT_CODE(ok, 200);
    // Without this switch the profile request would still carry the token from login(number) and
    // show nothing about the one the password login issued.
    useToken(ok.at("data").at("access_token"));
    EXPECT_EQ(api().get("/usercenter/profile").at("data").at("telephone"), number);
}

// Whether a number is registered, and whether it has a password, shows neither in the answer
// nor in what a failure costs: each counts towards the same lock-out.
TEST_P(PasswordTest, UnknownNumberNumberWithoutPasswordAndWrongPasswordAreAlike) {
    const std::string withoutPassword = "13700137000";
    const std::string unknown = "13900139000";
    login(withoutPassword);
    // This login comes second so that the password set next goes to number and withoutPassword
    // stays without one.
    login(number);
    ASSERT_CODE(setPassword("right-password", "right-password"), 200);

    const json expected{{"code", 400}, {"message", "手机号或密码错误"}, {"data", nullptr}};
    for (const std::string& telephone : {number, withoutPassword, unknown}) {
        SCOPED_TRACE(telephone);
        // Failures count per number: tries 1 to 10 answer 400 and the eleventh 429, and the next
        // number starts again at try 1.
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(passwordLogin(telephone, "wrong-password"), expected) << "try " << i + 1;
        }
        EXPECT_CODE(passwordLogin(telephone, "wrong-password"), 429);
    }
}

TEST_P(PasswordTest, TenFailuresLockTheNumberForFifteenMinutes) {
    login(number);
    ASSERT_CODE(setPassword("right-password", "right-password"), 200);
    for (int i = 0; i < 10; ++i) {
        ASSERT_CODE(passwordLogin(number, "wrong-password"), 400);
    }
    // The correct password is sent here, so a 429 shows that the lock holds whatever the password
    // is.
    const json locked = passwordLogin(number, "right-password");
    EXPECT_CODE(locked, 429);
    EXPECT_NE(locked.at("message").get<std::string>().find("15"), std::string::npos);
    // The token from login(number) still works during the lock, which stops only new password
    // logins.
    const std::string userId = api().get("/usercenter/profile").at("data").at("id").dump();
    EXPECT_NE(server().process().standardError().find("security: password-lockout user=" + userId +
                                                      " address=127.0.0.1\n"),
              std::string::npos);
    EXPECT_CODE(passwordLogin("13900139000", "anything-else"), 400);  // other numbers are not locked

    // One second past the 15 minutes, the password stored before the restart is accepted again.
    restartWithClockOffset(15min + 1s);
    EXPECT_CODE(passwordLogin(number, "right-password"), 200);
}

TEST_P(PasswordTest, NewPasswordEndsOtherLoginsButNotThisOne) {
    const json other = login(number);
    restartWithClockOffset(61s);  // one code per number and minute
    // The later login is the one that sets the password, so it is the one that must survive.
    const json current = login(number);
    ASSERT_CODE(setPassword("a-new-password", "a-new-password"), 200);
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
    useToken(other.at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 401);
    // The refresh token must fail too, or the ended login could fetch itself a new access token.
    EXPECT_CODE(json::parse(api().send("POST", "/auth/token/refresh", other.at("refresh_token"), "text/plain").body),
                401);
    useToken(current.at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
}

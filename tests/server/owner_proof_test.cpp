// Proof of the owner before a password or number change: a login younger than ten minutes, or a
// "verifyOwner" code sent to the account's own number. A copied access token alone changes neither.

#include "server_test_base.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";
const json refused{{"code", 403}, {"message", "请先验证当前手机号"}, {"data", nullptr}};

} // namespace

class OwnerProofTest : public ServerTest {
protected:
    json proofNeeded() { return api().get("/usercenter/verify_owner").at("data").at("needed"); }
    json setPassword(const std::string& password) {
        return api().post("/usercenter/reset/password", {{"password", password}, {"password_two", password}});
    }
    json sendCode(const std::string& telephone, const std::string& event) {
        return api().post("/system/sms/send?telephone=" + telephone + "&event=" + event);
    }
    json passwordLogin(const std::string& telephone, const std::string& password) {
        return api().post("/auth/login",
                          {{"mobile", telephone}, {"method", "0"}, {"password", password}, {"platform", "macOS"}});
    }
    json refresh(const std::string& refreshToken) {
        return json::parse(api().send("POST", "/auth/token/refresh", refreshToken, "text/plain").body).at("data");
    }
};
LANXI_ON_BOTH_DATABASES(OwnerProofTest);

TEST_P(OwnerProofTest, AnAgedLoginProvesItsOwnerWithACodeToTheCurrentNumber) {
    const std::string laptop = login(number).at("access_token");
    restartWithClockOffset(61s);  // one code per number and minute
    const json tokens = login(number);
    EXPECT_EQ(proofNeeded(), false);
    // A refresh keeps the login, and with it the time the login started.
    restartWithClockOffset(61s + 9min);
    const std::string proven = refresh(tokens.at("refresh_token")).at("access_token");
    useToken(proven);
    EXPECT_EQ(proofNeeded(), false);
    restartWithClockOffset(61s + 10min);
    EXPECT_EQ(proofNeeded(), true);

    // Without proof nothing changes, and the new number's code is not used up.
    const std::string newNumber = "13700137000";
    ASSERT_CODE(sendCode(newNumber, "changeMobile"), 200);
    const std::string mobileCode = latestSmsCode(server().dataDir(), newNumber).value();
    EXPECT_EQ(api().post("/usercenter/update/mobile", {{"mobile", newNumber}, {"code", mobileCode}}), refused);
    EXPECT_EQ(setPassword("a-new-password"), refused);
    EXPECT_EQ(api().get("/usercenter/profile").at("data").at("telephone"), number);
    EXPECT_CODE(passwordLogin(number, "a-new-password"), 400);

    // The owner's code needs a login and goes to the caller's number, whatever the request names.
    useToken("");
    EXPECT_CODE(sendCode(number, "verifyOwner"), 401);
    useToken(proven);
    ASSERT_CODE(sendCode("13600136000", "verifyOwner"), 200);
    EXPECT_FALSE(latestSmsCode(server().dataDir(), "13600136000"));
    const std::string ownerCode = latestSmsCode(server().dataDir(), number).value();
    EXPECT_CODE(api().post("/usercenter/verify_owner", {{"code", ownerCode == "000000" ? "111111" : "000000"}}), 400);
    EXPECT_CODE(api().post("/usercenter/verify_owner", {{"code", mobileCode}}), 400);  // another event's code
    EXPECT_EQ(proofNeeded(), true);
    ASSERT_CODE(api().post("/usercenter/verify_owner", {{"code", ownerCode}}), 200);
    EXPECT_EQ(proofNeeded(), false);

    // The proof is this login's only.
    useToken(laptop);
    EXPECT_EQ(proofNeeded(), true);
    useToken(proven);
    ASSERT_CODE(api().post("/usercenter/update/mobile", {{"mobile", newNumber}, {"code", mobileCode}}), 200);
    ASSERT_CODE(setPassword("a-new-password"), 200);
    EXPECT_CODE(passwordLogin(newNumber, "a-new-password"), 200);
    useToken(laptop);
    EXPECT_CODE(api().get("/usercenter/profile"), 401);

    // It holds ten minutes.
    useToken(proven);
    restartWithClockOffset(61s + 19min + 30s);  // the test's own seconds pass on top
    EXPECT_EQ(proofNeeded(), false);
    restartWithClockOffset(61s + 20min);
    EXPECT_EQ(setPassword("another-password"), refused);
}

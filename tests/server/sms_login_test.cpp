// Login codes by SMS: who gets one, how often, and when a code counts.

#include "server_test_base.h"

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";

} // namespace

class SmsLoginTest : public ServerTest {
protected:
    // The default event is the one a login code needs, so a code sent this way can go straight to
    // loginWith().
    json send(const std::string& telephone, const std::string& event = "loginOrReg") {
        return api().post("/system/sms/send?telephone=" + telephone + "&event=" + event);
    }
    std::string lastCode(const std::string& telephone = number) {
        return latestSmsCode(server().dataDir(), telephone).value_or("");
    }
    json loginWith(const std::string& code, const std::string& telephone = number) {
        return api().post("/auth/web/login",
                          {{"mobile", telephone}, {"code", code}, {"method", "1"}, {"platform", "macOS"}});
    }
    // A different six digits than `code`.
    static std::string wrong(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
};
LANXI_ON_BOTH_DATABASES(SmsLoginTest);

TEST_P(SmsLoginTest, CodeLogsInOnceAndMakesTheUser) {
    ASSERT_CODE(send(number), 200);
    const std::string code = lastCode();
    // The length has to be checked before the digits: an empty code would pass the search below,
    // which finds no wrong character in it either.
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat((server().dataDir() / "sms-outbox.txt").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. The outbox holds codes in plain
    // text, so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const json reply = loginWith(code);
    ASSERT_CODE(reply, 200);
    api().setToken(reply.at("data").at("access_token"));
    const json profile = api().get("/usercenter/profile").at("data");
    // The id is not known beforehand, so it is copied from the reply and checked on its own below.
    // Comparing the whole object makes an extra or missing field fail as well.
    EXPECT_EQ(profile, (json{{"id", profile.at("id")}, {"telephone", number}, {"nickname", number}, {"avatar", ""},
                             {"is_active", true}, {"is_staff", false}}));
    EXPECT_GT(profile.at("id"), 0);

    EXPECT_CODE(loginWith(code), 400);  // single use
}

TEST_P(SmsLoginTest, RefusesBadNumbersAndEvents) {
    // One fault per case: a second digit of 2, ten digits, twelve digits, a letter at the end, and
    // a good number with an unknown event.
    for (const auto& [telephone, event] : {std::pair{"12800138000", "loginOrReg"}, std::pair{"1380013800", "loginOrReg"},
                                           std::pair{"138001380001", "loginOrReg"}, std::pair{"1380013800a", "loginOrReg"},
                                           std::pair{"13800138000", "other"}}) {
        SCOPED_TRACE(std::string(telephone) + " " + event);
        EXPECT_CODE(send(telephone, event), 400);
    }
    EXPECT_CODE(api().post("/system/sms/send?event=loginOrReg"), 400);
    EXPECT_FALSE(std::filesystem::exists(server().dataDir() / "sms-outbox.txt"));
}

TEST_P(SmsLoginTest, OneSendPerMinuteAndTenPerDay) {
    ASSERT_CODE(send(number), 200);
    const json again = send(number);
    EXPECT_CODE(again, 429);
    EXPECT_NE(again.at("message").get<std::string>().find("60"), std::string::npos);
    EXPECT_CODE(send("13800138001"), 200);  // per number

    // With the send above, these nine make ten. Each offset counts from the real time, not from
    // the last restart, so the sends fall at 61, 122, up to 549 seconds, each just over a minute
    // after the one before. The refused send does not use up one of the ten.
    for (int minute = 1; minute < 10; ++minute) {
        restartWithClockOffset(std::chrono::seconds(61 * minute));
        ASSERT_CODE(send(number), 200) << "send " << minute + 1;
    }
    // 610 seconds is again 61 after the last send, so the minute limit has passed and this 429 can
    // only come from the daily one.
    restartWithClockOffset(61s * 10);
    EXPECT_CODE(send(number), 429);
    // By the clock offsets only the first send is now more than 24 hours old; the second was made
    // at 61 seconds. One freed place is enough.
    restartWithClockOffset(24h + 1s);
    EXPECT_CODE(send(number), 200);
}

TEST_P(SmsLoginTest, CodeExpiresAfterFiveMinutes) {
    ASSERT_CODE(send(number), 200);
    const std::string code = lastCode();
    restartWithClockOffset(5min + 1s);
    const json reply = loginWith(code);
    EXPECT_CODE(reply, 400);
    // A wrong code gets 400 as well, so the message has to show that expiry was the reason.
    EXPECT_NE(reply.at("message").get<std::string>().find("过期"), std::string::npos);
}

TEST_P(SmsLoginTest, FiveWrongTriesUseTheCodeUp) {
    ASSERT_CODE(send(number), 200);
    const std::string code = lastCode();
    for (int i = 0; i < 5; ++i) {
        EXPECT_CODE(loginWith(wrong(code)), 400);
    }
    // The right code is refused on the sixth try, so the five wrong ones used it up.
    EXPECT_CODE(loginWith(code), 400);
    EXPECT_NE(server().process().standardError().find("security: code-lockout user=- address=127.0.0.1\n"),
              std::string::npos);
    // A new code works again.
    restartWithClockOffset(61s);
    ASSERT_CODE(send(number), 200);
    EXPECT_CODE(loginWith(lastCode()), 200);
}

TEST_P(SmsLoginTest, CodeServesOnlyItsEventAndNumber) {
    ASSERT_CODE(send(number, "changeMobile"), 200);
    EXPECT_CODE(loginWith(lastCode()), 400);
    // A second number is used because the first has just had its send for this minute.
    ASSERT_CODE(send("13800138001"), 200);
    EXPECT_CODE(loginWith(lastCode("13800138001"), number), 400);
}

TEST_P(SmsLoginTest, LoginFieldsAreChecked) {
    // The first two bodies lack a field; the other two send it as a JSON number instead of a
    // string.
    const struct {
        json body;
        std::string field;
    } cases[] = {
        {{{"code", "123456"}}, "mobile"},
        {{{"mobile", number}}, "code"},
        {{{"mobile", 13800138000LL}, {"code", "123456"}}, "mobile"},
        {{{"mobile", number}, {"code", 123456}}, "code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const json reply = api().post("/auth/web/login", c.body);
        EXPECT_CODE(reply, 400);
        // The message must name the field, which tells this 400 from the one for a wrong code.
        EXPECT_NE(reply.at("message").get<std::string>().find(c.field), std::string::npos) << reply.dump();
    }
}

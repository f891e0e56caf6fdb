// Free texts in request bodies: characters that could hide or forge what others read are
// refused, texts are cut on whole characters, and a refused request leaves nothing behind.

#include "server_test_base.h"

namespace {

using nlohmann::json;

const std::string number = "13800138000";

// JSON string contents (escapes as a client might send them) that no single-line text may hold.
const struct {
    const char* name;
    const char* escaped;
} badCharacters[] = {
    {"NUL", "\\u0000"},
    {"escape", "\\u001b[2J"},
    {"line feed", "\\n"},
    {"DEL", "\\u007f"},
    {"C1 control", "\\u0085"},
    {"right-to-left override", "\\u202e"},
    {"left-to-right isolate", "\\u2066"},
    {"right-to-left mark", "\\u200f"},
};

} // namespace

class InputTest : public ServerTest {
protected:
    json postRaw(const std::string& path, const std::string& body) {
        return json::parse(api().send("POST", path, body, "application/json").body);
    }
};
LANXI_ON_BOTH_DATABASES(InputTest);

TEST_P(InputTest, ControlAndBidiCharactersAreRefusedNamingTheField) {
    login(number);
    ASSERT_CODE(api().post("/usercenter/update/info", {{"nickname", "岚溪"}}), 200);
    for (const auto& bad : badCharacters) {
        SCOPED_TRACE(bad.name);
        const json reply = postRaw("/usercenter/update/info", std::string(R"({"nickname":"岚)") + bad.escaped + "溪\"}");
        EXPECT_CODE(reply, 400);
        EXPECT_NE(reply.at("message").get<std::string>().find("nickname"), std::string::npos) << reply.dump();
    }
    EXPECT_EQ(api().get("/usercenter/profile").at("data").at("nickname"), "岚溪");
}

TEST_P(InputTest, InvalidUtf8AnywhereInABodyIsRefused) {
    login(number);
    const std::string lan = "岚";
    const struct {
        std::string name, body;
    } cases[] = {
        {"a character cut short", R"({"nickname":")" + lan.substr(0, 2) + "\"}"},
        {"in a field nobody reads", R"({"nickname":"ok","note":"\xff"})"},
        {"in a key", "{\"nickname\":\"ok\",\"\xc0\xaf\":1}"},
        {"a lone surrogate escape", R"({"nickname":"a\ud800b"})"},
        {"an encoded surrogate", "{\"nickname\":\"a\xed\xa0\x80\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CODE(postRaw("/usercenter/update/info", c.body), 400);
    }
    EXPECT_EQ(api().get("/usercenter/profile").at("data").at("nickname"), number);
}

// Every field is checked before the code is: a login refused for its platform leaves the code
// as it was, for the corrected request.
TEST_P(InputTest, LoginRefusedForAnotherFieldSpendsNoCode) {
    ASSERT_CODE(api().post("/system/sms/send?telephone=" + number + "&event=loginOrReg"), 200);
    const std::string code = latestSmsCode(server().dataDir(), number).value();
    const std::string start = R"({"mobile":")" + number + R"(","code":")" + code + "\",";
    for (const auto& bad : badCharacters) {
        SCOPED_TRACE(bad.name);
        const json reply = postRaw("/auth/web/login", start + R"("platform":"mac)" + bad.escaped + "\"}");
        EXPECT_CODE(reply, 400);
        EXPECT_NE(reply.at("message").get<std::string>().find("platform"), std::string::npos) << reply.dump();
    }
    EXPECT_CODE(postRaw("/auth/web/login", start + R"("platform":42})"), 400);
    EXPECT_CODE(postRaw("/auth/web/login", start + "\"platform\":\"mac\xffOS\"}"), 400);

    // A long platform name is cut to 32 characters, never inside one.
    std::string longName;
    for (int i = 0; i < 40; ++i) {
        longName += "岚";
    }
    EXPECT_CODE(api().post("/auth/web/login", {{"mobile", number}, {"code", code}, {"platform", longName}}), 200);
}

TEST_P(InputTest, PasswordLoginRefusedForAFieldCountsNoFailure) {
    login(number);
    ASSERT_CODE(api().post("/usercenter/reset/password", {{"password", "right-password"}, {"password_two", "right-password"}}),
                200);
    for (int i = 0; i < 12; ++i) {
        EXPECT_CODE(postRaw("/auth/login", R"({"mobile":")" + number + R"(","password":"wrong\u0000","platform":"x"})"),
                    400);
    }
    EXPECT_CODE(api().post("/auth/login", {{"mobile", number}, {"password", "right-password"}}), 200);
}

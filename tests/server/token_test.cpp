// Access and refresh tokens: who may pass, rotation, reuse and expiry.

#include "server_test_base.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Kept in seconds so that it combines with the 60s margins below: 7 * day - 60s is 604740 seconds.
constexpr auto day = std::chrono::seconds(24 * 3600);

} // namespace

class TokenTest : public ServerTest {
protected:
    // Sends the token as the bare text body, without JSON quotes. A refusal comes back as a parsed
    // reply too, so callers check its code before reading data.
    json refresh(const json& refreshToken) {
        return json::parse(api().send("POST", "/auth/token/refresh", refreshToken.get<std::string>(), "text/plain").body);
    }
};
LANXI_ON_BOTH_DATABASES(TokenTest);

TEST_P(TokenTest, ProtectedRoutesNeedALiveAccessToken) {
    const json tokens = login("13800138000");
    // 43 characters of 6 bits hold 258 bits, the fewest that fit 256 without padding.
    EXPECT_EQ(tokens.at("access_token").get<std::string>().size(), 43u);  // 256 bits, base64url
    EXPECT_NE(tokens.at("access_token"), tokens.at("refresh_token"));
    EXPECT_EQ(tokens.at("expires_in"), 7 * 24 * 3600);
    EXPECT_CODE(api().get("/usercenter/profile"), 200);

    // The last of these is a live token of the wrong kind: a refresh token must not open a
    // protected route.
    for (const std::string& token : {std::string(), std::string("garbage"), tokens.at("refresh_token").get<std::string>()}) {
        SCOPED_TRACE("token \"" + token + "\"");
        useToken(token);
        const json reply = api().get("/usercenter/profile");
        EXPECT_CODE(reply, 401);
        EXPECT_TRUE(reply.at("data").is_null());
    }
}

TEST_P(TokenTest, RefreshRotatesAndReuseRevokesTheLogin) {
    const json first = login("13800138000");
    const json second = refresh(first.at("refresh_token"));
    ASSERT_CODE(second, 200);
    const json pair = second.at("data");
    EXPECT_NE(pair.at("access_token"), first.at("access_token"));
    EXPECT_NE(pair.at("refresh_token"), first.at("refresh_token"));
    // The new pair is shown to work before the reuse, so the refusals below can only come from the
    // reuse.
    useToken(pair.at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 200);

    // The old refresh token shows up again: someone else has a copy, so the whole login ends.
    EXPECT_CODE(refresh(first.at("refresh_token")), 401);
    // The client still carries the access token of the new pair, which had not expired.
    EXPECT_CODE(api().get("/usercenter/profile"), 401);
    EXPECT_CODE(refresh(pair.at("refresh_token")), 401);
    useToken(first.at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 401);
}

TEST_P(TokenTest, ReuseRevokesOnlyThatLogin) {
    const json phone = login("13800138000");
    restartWithClockOffset(61s);  // one code per number and minute
    const json laptop = login("13800138000");
    // The first refresh spends the phone's token; the second is the reuse that ends the phone's
    // login.
    ASSERT_CODE(refresh(phone.at("refresh_token")), 200);
    EXPECT_CODE(refresh(phone.at("refresh_token")), 401);

    useToken(laptop.at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
    EXPECT_CODE(refresh(laptop.at("refresh_token")), 200);
}

// Each offset counts from the real clock, not from the previous restart, so the last step lies two
// minutes before the one ahead of it.
TEST_P(TokenTest, AccessLastsSevenDaysAndRefreshThirty) {
    const json tokens = login("13800138000");
    restartWithClockOffset(7 * day - 60s);
    EXPECT_CODE(api().get("/usercenter/profile"), 200);

    restartWithClockOffset(7 * day + 60s);
    EXPECT_CODE(api().get("/usercenter/profile"), 401);

    // The expired case comes before the valid one because a successful refresh spends the token:
    // in the other order the 401 could come from reuse instead of age. The refused attempt leaves
    // the token usable.
    restartWithClockOffset(30 * day + 60s);
    EXPECT_CODE(refresh(tokens.at("refresh_token")), 401);

    restartWithClockOffset(30 * day - 60s);
    const json renewed = refresh(tokens.at("refresh_token"));
    ASSERT_CODE(renewed, 200);
    useToken(renewed.at("data").at("access_token"));
    EXPECT_CODE(api().get("/usercenter/profile"), 200);
}

// A missing token is a malformed request, 400, while one the server does not know is a failed
// authentication, 401.
TEST_P(TokenTest, RefreshWithoutATokenIsRefused) {
    EXPECT_CODE(json::parse(api().send("POST", "/auth/token/refresh", "", "text/plain").body), 400);
    EXPECT_CODE(json::parse(api().send("POST", "/auth/token/refresh", "no-such-token", "text/plain").body), 401);
}

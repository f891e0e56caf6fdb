// The user's profile: nickname, number, avatar; and the staff switch on the command line.

#include "server_test_base.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string number = "13800138000";

// The length is given because the bytes contain zeros, at which a string built from the bare
// pointer would end.
const std::string onePixelPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00"
    "\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47"
    "\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// The same picture announcing another size: IHDR's width and height replaced, its CRC made right.
std::string sizedPng(std::uint32_t width, std::uint32_t height) {
    std::string png = onePixelPng;
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the high byte first: 4097 is 0x1001 and becomes the bytes 00 00
        // 10 01.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // PNG's CRC-32 starts with all bits set, takes each byte's low bit first and is inverted at
    // the end. It covers the 17 bytes from 12 to 28, not the chunk's length before them. With a
    // stale checksum the picture would be refused for that, and the size limit would go untested.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t at = 12; at < 29; ++at) {  // IHDR's type and data
        crc ^= static_cast<unsigned char>(png[at]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return png;
}

// The body Qt sends for HttpService::uploadFile: one part "file", image/png, no file name.
std::string multipart(const std::string& bytes, const std::string& name = "file") {
    // The boundary must match the one in upload's content type. The line break before the closing
    // boundary belongs to the boundary, so the part holds exactly the given bytes.
    return "--boundary42\r\nContent-Type: image/png\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\n\r\n" + bytes + "\r\n--boundary42--\r\n";
}

} // namespace

// Drives the profile routes through the logged-in client of the base class. Tests change
// something, then read it back with profile(), a separate request, so that they see what was
// stored and not just what the update replied.
class ProfileTest : public ServerTest {
protected:
    json profile() { return api().get("/usercenter/profile").at("data"); }
    // Parses the body whatever the status, so refusals must be JSON as well. Another part name
    // lets a test send a form without the expected "file" part.
    json upload(const std::string& bytes, const std::string& name = "file") {
        return json::parse(api().send("POST", "/usercenter/update/avatar", multipart(bytes, name),
                                      "multipart/form-data; boundary=boundary42")
                               .body);
    }
};
LANXI_ON_BOTH_DATABASES(ProfileTest);

TEST_P(ProfileTest, NicknameIsStoredVerbatim) {
    login(number);
    // The limit counts characters, not bytes: the 20 accepted Chinese characters take 60 bytes in
    // UTF-8. Quotes and SQL must come back unchanged, and a name of spaces is refused like an
    // empty one.
    const struct {
        std::string nickname;
        int code;
    } cases[] = {
        {"'); DROP TABLE users", 200},
        {"' OR '1'='1", 200},
        {"岚溪的投资者岚溪的投资者岚溪的投资者岚溪", 200},  // 20 characters
        {"岚溪的投资者岚溪的投资者岚溪的投资者岚溪理", 400},  // 21
        {"", 400},
        {"   ", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        const json reply = api().post("/usercenter/update/info", {{"nickname", c.nickname}});
        EXPECT_CODE(reply, c.code);
        if (c.code == 200) {
            EXPECT_EQ(reply.at("data").at("nickname"), c.nickname);
            EXPECT_EQ(profile().at("nickname"), c.nickname);
        }
    }
    // The byte 0xFF never occurs in UTF-8. The body is written by hand because nlohmann's dump
    // throws on such text.
    const std::string badUtf8 = "{\"nickname\":\"bad \xff\"}";
    EXPECT_CODE(json::parse(api().send("POST", "/usercenter/update/info", badUtf8, "application/json").body), 400);
}

TEST_P(ProfileTest, MobileChangesWithACodeForTheNewNumber) {
    // This login makes the number a taken one; the next makes the other account current for the
    // rest of the test.
    login("13900139000");  // the other user
    login(number);
    restartWithClockOffset(61s);  // one code per number and minute
    const auto sendCode = [&](const std::string& telephone) {
        return api().post("/system/sms/send?telephone=" + telephone + "&event=changeMobile");
    };
    ASSERT_CODE(sendCode("13900139000"), 200);
    // Read first so that the guess below is sure to be wrong: it is "000000" unless that happens
    // to be the real code, then "111111".
    const std::string takenCode = latestSmsCode(server().dataDir(), "13900139000").value();
    // Without the number's code nobody learns that another account has it.
    const json guessed = api().post("/usercenter/update/mobile",
                                    {{"mobile", "13900139000"}, {"code", takenCode == "000000" ? "111111" : "000000"}});
    // Compares the whole reply, so no field may hint that the number is taken. Only the right
    // code, in the next request, brings the 409.
    EXPECT_EQ(guessed, (json{{"code", 400}, {"message", "验证码错误"}, {"data", nullptr}}));
    EXPECT_CODE(api().post("/usercenter/update/mobile", {{"mobile", "13900139000"}, {"code", takenCode}}), 409);
    EXPECT_EQ(profile().at("telephone"), number);

    ASSERT_CODE(sendCode("13700137000"), 200);
    // Seven characters cannot equal a six-digit code by chance. The real code must survive this
    // failed try, as the next request uses it.
    EXPECT_CODE(api().post("/usercenter/update/mobile", {{"mobile", "13700137000"}, {"code", "000000x"}}), 400);
    const json moved = api().post("/usercenter/update/mobile",
                                  {{"mobile", "13700137000"}, {"code", latestSmsCode(server().dataDir(), "13700137000").value()}});
    ASSERT_CODE(moved, 200);
    EXPECT_EQ(profile().at("telephone"), "13700137000");
}

// A first login names the user after the number; that name moves on with the number, a chosen one stays.
TEST_P(ProfileTest, ANicknameThatIsStillTheNumberFollowsANumberChange) {
    const struct {
        std::string from;
        std::string to;
        std::string chosen;
    } cases[] = {{"13800138001", "13700137001", ""}, {"13800138002", "13700137002", "小岚"}};
    // Each row has its own pair of numbers, so neither the limit on codes nor a number taken by
    // the other row gets in the way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        login(c.from);
        if (!c.chosen.empty()) {
            ASSERT_CODE(api().post("/usercenter/update/info", {{"nickname", c.chosen}}), 200);
        }
        ASSERT_CODE(api().post("/system/sms/send?telephone=" + c.to + "&event=changeMobile"), 200);
        const std::string code = latestSmsCode(server().dataDir(), c.to).value();
        ASSERT_CODE(api().post("/usercenter/update/mobile", {{"mobile", c.to}, {"code", code}}), 200);
        // The first row never chose a name, so it ends as "13700137001"; the second keeps the name
        // it set before the change.
        EXPECT_EQ(profile().at("nickname"), c.chosen.empty() ? c.to : c.chosen);
    }
}

TEST_P(ProfileTest, PngAvatarIsStoredAndServedAsAnImage) {
    login(number);
    const json reply = upload(onePixelPng);
    ASSERT_CODE(reply, 200);
    const std::string avatar = profile().at("avatar");
    EXPECT_EQ(reply.at("data").at("avatar"), avatar);
    ASSERT_TRUE(avatar.starts_with("/media/") && avatar.ends_with(".png")) << avatar;

    // A new client, not the logged-in one, fetches the picture, so it must be served without a
    // login.
    const HttpResponse image = HttpClient(server().port()).get(avatar);
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.headers.at("content-type"), "image/png");
    EXPECT_EQ(image.body, onePixelPng);
    // Dropping the seven characters of "/media/" leaves the file's name in the media folder.
    EXPECT_TRUE(std::filesystem::exists(server().dataDir() / "media" / avatar.substr(7)));

    // Only names of the stored form are looked up; nothing else in the data folder is served.
    for (const std::string& path : {"/media/" + std::string(64, '0') + ".png", std::string("/media/lanxi.db")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(HttpClient(server().port()).get(path).status, 404);
    }
    // For the path that climbs out, the code in the JSON body is what counts; the HTTP status is
    // not checked.
    const HttpResponse climbing = HttpClient(server().port()).get("/media/../lanxi.db");
    EXPECT_EQ(json::parse(climbing.body).at("code"), 404);
}

TEST_P(ProfileTest, AvatarRefusesWhatIsNotASmallPng) {
    login(number);
    // Rewriting the size with its own values must give the same bytes back, which proves
    // sizedPng's checksum before the size cases rely on it.
    ASSERT_EQ(sizedPng(1, 1), onePixelPng) << "the size is all that changes";
    std::string truncated = onePixelPng.substr(0, 50);
    std::string badCrc = onePixelPng;
    // Byte 30 lies in IHDR's checksum, at 29 to 32, so one flipped bit leaves size and picture
    // data as they were.
    badCrc[30] ^= 1;
    const struct {
        std::string name, bytes, part;
        int code;
    } cases[] = {
        {"JPEG", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + std::string(200, 'x'), "file", 400},
        {"PNG signature on garbage", onePixelPng.substr(0, 8) + std::string(500, 'g'), "file", 400},
        {"PNG cut short", truncated, "file", 400},
        {"PNG with a broken checksum", badCrc, "file", 400},
        {"3 MiB", onePixelPng + std::string(3 << 20, '\0'), "file", 413},
        {"part of another name", onePixelPng, "image", 400},
        {"4097 pixels wide", sizedPng(4097, 1), "file", 400},
        {"4097 pixels high", sizedPng(64, 4097), "file", 400},
    };
    // The 3 MiB case begins with a valid picture followed by 3,145,728 zero bytes, so it is the
    // length that earns 413 where the others get 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CODE(upload(c.bytes, c.part), c.code);
    }
    // Has to come before the accepted upload below: it shows that no refused picture was stored.
    EXPECT_EQ(profile().at("avatar"), "");
    // One pixel too wide. The message tells this refusal from the others that share code 400.
    EXPECT_EQ(upload(sizedPng(4097, 4096), "file").at("message"), "头像图片过大");
    // 4096 a side is still taken.
    EXPECT_CODE(upload(sizedPng(4096, 4096)), 200);
}

TEST_P(ProfileTest, StaffIsGrantedAndRevokedFromTheCommandLine) {
    login(number);
    // Runs the server program as a second process with the running server's base arguments, so
    // both work on the same data. A run without an exit code in 30 seconds gives -1 and counts as
    // a failure.
    const auto admin = [&](const std::string& action, const std::string& telephone) {
        auto args = server().baseArgs();
        args.insert(args.end(), {"admin", action, telephone});
        ChildProcess run(serverProgram(), args, {}, server().root());
        return run.waitForExit(30s).value_or(-1);
    };
    EXPECT_EQ(admin("grant-staff", number), 0);
    // There is no new login or restart in between, so the running server has to notice a change
    // made by another process.
    EXPECT_EQ(profile().at("is_staff"), true);
    EXPECT_EQ(admin("revoke-staff", number), 0);
    EXPECT_EQ(profile().at("is_staff"), false);
    // This number has not logged in during the test, so there is no account to grant anything to.
    EXPECT_NE(admin("grant-staff", "13900139000"), 0);
}

// Nobody logs in here: the texts and notices must be readable without an account.
TEST_P(ProfileTest, SettingsTextsAndNotices) {
    for (const char* key : {"about", "privacy", "agreement"}) {
        SCOPED_TRACE(key);
        const json reply = api().get(std::string("/system/settings/") + key);
        ASSERT_CODE(reply, 200);
        const std::string html = reply.at("data");
        EXPECT_NE(html.find("<p>"), std::string::npos);
        EXPECT_NE(html.find("岚溪理财"), std::string::npos);
    }
    EXPECT_CODE(api().get("/system/settings/no-such-key"), 404);

    const json notices = api().get("/system/notice/query");
    ASSERT_CODE(notices, 200);
    // Stops the test unless there is exactly one notice, which the lines below index as element 0.
    ASSERT_EQ(notices.at("data").size(), 1u);
    EXPECT_NE(notices.at("data")[0].at("title").get<std::string>().find("欢迎"), std::string::npos);
    EXPECT_FALSE(notices.at("data")[0].at("detail").get<std::string>().empty());
}

// What the server keeps in its data folder: private files, the key of the code hashes, and
// avatars that go once nobody shows them.

#include "server_test_base.h"

#include "store/media_files.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string number = "13800138000";

// Two 1×1 PNG images, red and blue.
const std::string redPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00"
    "\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff\x89\x99"
    "\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);
const std::string bluePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00"
    "\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x60\x60\xf8\xff\x1f\x00\x03\x02\x01\xff\xe6\x77"
    "\x0b\xae\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// lstat reports a symbolic link itself, not its target. The mask keeps the setuid, setgid and
// sticky bits beside the permissions, so a stray special bit also breaks a comparison with 0700 or
// 0600.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A file that can't be opened yields an empty string rather than an error, so callers must check
// the content they get.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// server is started on them.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

class DataFilesTest : public ServerTest {
protected:
    // The body is built from std::string, whose stored length carries the zero bytes of a PNG
    // through. The line break before the closing "--b--" belongs to the delimiter, not to the
    // picture.
    json upload(const std::string& png) {
        const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n" + png + "\r\n--b--\r\n";
        return json::parse(api().send("POST", "/usercenter/update/avatar", body, "multipart/form-data; boundary=b").body);
    }
    // Drops the first seven characters, the length of "/media/", to turn the avatar's URL path
    // into a file name: "/media/x.png" becomes x.png in the media folder.
    fs::path mediaFile(const std::string& avatar) { return server().dataDir() / "media" / avatar.substr(7); }
};
LANXI_ON_BOTH_DATABASES(DataFilesTest);

TEST_P(DataFilesTest, EverythingInTheDataFolderIsForTheServersUserOnly) {
    login(number);
    ASSERT_CODE(upload(redPng), 200);

    std::vector<fs::path> files;
    // The iterator yields what is below the data folder but not the folder itself, which is why
    // its own mode is checked separately at the end.
    for (const auto& entry : fs::recursive_directory_iterator(server().dataDir())) {
        SCOPED_TRACE(entry.path());
        if (entry.is_directory()) {
            EXPECT_EQ(modeOf(entry.path()), 0700u);
        } else {
            EXPECT_EQ(modeOf(entry.path()), 0600u);
            // Only the last path component is kept, so the lookups below work at whatever depth a
            // file lies.
            files.push_back(entry.path().filename());
        }
    }
    for (const char* made : {"code-key", "sms-outbox.txt"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), made), files.end()) << made;
    }
    if (GetParam() == "sqlite") {
        EXPECT_NE(std::find(files.begin(), files.end(), "lanxi.db"), files.end());
    }
    EXPECT_EQ(modeOf(server().dataDir()), 0700u);
}

TEST(DataFolderTest, FolderOpenToOthersIsNarrowedWithOneLine) {
    const TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask but chmod's is not, so this gives exactly 0755 in any
    // environment.
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    // Port 0 lets the system pick a free port.
    const std::vector<std::string> args{"--dev", "--listen", "127.0.0.1:0", "--data-dir", data.string()};
    {
        ChildProcess server(serverProgram(), args, {}, dir.path());
        server.waitUntilListening();
        EXPECT_EQ(modeOf(data), 0700u);
        EXPECT_EQ(countOf(server.standardError(), "narrowed"), 1u) << server.standardError();
        EXPECT_NE(server.standardError().find(data.string()), std::string::npos);
    }
    // The block above ends the first process object's lifetime before this one starts on the same
    // folder. The mode is already 0700 by then, so there is nothing left to report.
    ChildProcess again(serverProgram(), args, {}, dir.path());
    again.waitUntilListening();
    EXPECT_EQ(again.standardError().find("narrowed"), std::string::npos) << again.standardError();
}

// A file-size limit below the picture makes the write fail part-way, as a full disk does: no file
// is left, under its name or a temporary one, and the next save stores it whole.
TEST(MediaFilesTest, AFailedWriteLeavesNoFileBehind) {
    const TempDir dir;
    MediaFiles media(dir.path() / "media");
    // 70 + 65536 bytes, far above the 4096-byte limit set below, so the write can't complete.
    const std::string picture = redPng + std::string(64 * 1024, 'p');
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that savePng
    // can turn into an exception.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // EXPECT rather than ASSERT: a failure here must not return early, or the limit and signal
    // handling would stay changed for later tests in this process.
    EXPECT_THROW(media.savePng(picture), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(fs::is_empty(dir.path() / "media"));

    const std::string name = media.savePng(picture);
    EXPECT_EQ(media.read(name), picture);
}

TEST_P(DataFilesTest, CodesAreHashedUnderTheKeyInTheDataFolder) {
    const fs::path keyFile = server().dataDir() / "code-key";
    const std::string key = readFile(keyFile);
    EXPECT_EQ(key.size(), 32u);

    // The key outlives a restart, and so do the codes sent under it.
    ASSERT_CODE(api().post("/system/sms/send?telephone=" + number + "&event=loginOrReg"), 200);
    // The offsets used in this test rise from 1 to 62 to 63 seconds, so the clock doesn't step
    // back between restarts.
    restartWithClockOffset(1s);
    EXPECT_EQ(readFile(keyFile), key);
    const auto loginWith = [&](const std::string& code) {
        return api().post("/auth/web/login", {{"mobile", number}, {"code", code}});
    };
    EXPECT_CODE(loginWith(latestSmsCode(server().dataDir(), number).value()), 200);

    // Under another key the right code no longer matches its hash.
    restartWithClockOffset(62s);
    ASSERT_CODE(api().post("/system/sms/send?telephone=" + number + "&event=loginOrReg"), 200);
    std::string otherKey = key;
    // Flipping the lowest bit gives a key that surely differs yet keeps its length, 0x41 becoming
    // 0x40 for instance. The login then fails on the hash, not on a malformed key.
    otherKey[0] = static_cast<char>(otherKey[0] ^ 1);
    writeFile(keyFile, otherKey);
    restartWithClockOffset(63s);
    EXPECT_EQ(loginWith(latestSmsCode(server().dataDir(), number).value()),
              (json{{"code", 400}, {"message", "验证码错误"}, {"data", nullptr}}));

    // A damaged key stops the start rather than being replaced unseen.
    writeFile(keyFile, "short");
    // The key file now holds 5 bytes instead of 32.
    auto args = server().baseArgs();
    ChildProcess damaged(serverProgram(), args, {}, server().root());
    EXPECT_NE(damaged.waitForExit(15s).value_or(-1), 0);
    EXPECT_NE(damaged.standardError().find("code-key"), std::string::npos) << damaged.standardError();
}

TEST_P(DataFilesTest, ReplacedAvatarIsDeletedUnlessAnotherUserShowsIt) {
    // The token is kept because the later login switches the user that uploads act for; useToken
    // switches back.
    const std::string otherUser = login("13900139000").at("access_token");
    ASSERT_CODE(upload(redPng), 200);
    login(number);
    const json red = upload(redPng);
    ASSERT_CODE(red, 200);
    const std::string redAvatar = red.at("data").at("avatar");
    const json blue = upload(bluePng);
    ASSERT_CODE(blue, 200);
    const std::string blueAvatar = blue.at("data").at("avatar");
    // This relies on equal bytes being stored under one name: the path comes from the second
    // user's upload, yet it must survive for the first user's sake.
    EXPECT_TRUE(fs::exists(mediaFile(redAvatar))) << "the other user still shows it";
    EXPECT_EQ(HttpClient(server().port()).get(redAvatar).status, 200);

    useToken(otherUser);
    ASSERT_CODE(upload(bluePng), 200);
    EXPECT_FALSE(fs::exists(mediaFile(redAvatar))) << "nobody shows it any more";
    EXPECT_EQ(HttpClient(server().port()).get(redAvatar).status, 404);
    EXPECT_TRUE(fs::exists(mediaFile(blueAvatar)));

    // Uploading the image one already shows keeps it.
    ASSERT_CODE(upload(bluePng), 200);
    // Old and new avatar are the same file here, so deleting the replaced one without comparing
    // would remove the picture still in use.
    EXPECT_EQ(HttpClient(server().port()).get(blueAvatar).status, 200);
}

#include "fuzz_database.h"

#include "domain/index_universe.h"
#include "seed/demo_user.h"
#include "store/index_store.h"
#include "store/migrations.h"
#include "store/user_store.h"

#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// In memory where the machine has /dev/shm: the database syncs every commit, which on a disk
// would cost more than the request itself.
std::filesystem::path makeTempDir() {
    const std::filesystem::path shm = "/dev/shm";
    const auto parent = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "lanxi-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return pattern;
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return text.str();
}

// The migrated and seeded database, built once per process: every FuzzDatabase starts from a
// copy of its file, which takes milliseconds where seeding takes seconds.
struct SeededFile {
    std::filesystem::path dir = makeTempDir();

    SeededFile() {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
        // Closing the only connection checkpoints the write-ahead log into the file.
        Database database("sqlite:" + file().string(), 1);
        migrate(database);
        IndexStore(database).replaceUniverse(parseIndexUniverse(fileText(LANXI_SEED_INDICES)));
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        seedDemoUser(database, now);
        UserStore(database).setStaff(demoTelephone, false);
    }
    ~SeededFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path file() const { return dir / "lanxi.db"; }
};

} // namespace

FuzzDatabase::FuzzDatabase() : dataDir_(makeTempDir()) {
    static const SeededFile seeded;
    std::filesystem::copy_file(seeded.file(), dataDir_ / "lanxi.db");
    database_ = std::make_unique<Database>(url(), 2);
}

FuzzDatabase::~FuzzDatabase() {
    database_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

std::int64_t FuzzDatabase::demoUserId() {
    return UserStore(*database_).byTelephone(demoTelephone).value().id;
}

std::string nowMillisText() {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count());
}

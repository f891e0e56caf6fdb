/*
 * Carries out operator commands on the database: granting or withdrawing staff rights, and filling
 * the index universe from a file. Import and demo seeding share one path, which reads and parses
 * the whole file before the store is asked to replace anything. The commands turn an unknown
 * number or an ImportError into a message and exit status 1, while seeding lets its exceptions
 * reach the caller.
 */
#include "admin_command.h"

#include "domain/index_universe.h"
#include "options/server_options.h"
#include "store/index_store.h"
#include "store/user_store.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::vector<IndexRecord> readIndexFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that did not open leaves the stream failed, so it is refused here and not parsed as
    // empty text.
    if (!in) {
        throw ImportError("cannot read " + file.string());
    }
    return parseIndexUniverse(text.str());
}

} // namespace

int runAdminCommand(Database& database, const AdminCommand& command) {
    UserStore users(database);
    if (!users.setStaff(command.telephone, command.grantStaff)) {
        std::cerr << "lanxi-server: no user has the number " << command.telephone
                  << "; they must log in once before this\n";
        return 1;
    }
    std::cout << command.telephone << (command.grantStaff ? " is staff now" : " is no longer staff") << '\n';
    return 0;
}

int runIndexImport(Database& database, const std::filesystem::path& file) {
    try {
        const std::vector<IndexRecord> records = readIndexFile(file);
        IndexStore(database).replaceUniverse(records);
        std::cout << "imported " << records.size() << " indices from " << file.string() << '\n';
        return 0;
    } catch (const ImportError& error) {
        std::cerr << "lanxi-server: " << file.string() << ": " << error.what() << "; nothing was imported\n";
        return 1;
    }
}

void seedDevIndices(Database& database) {
    IndexStore indices(database);
    // Indices already present are kept, so a restart does not overwrite an imported universe.
    if (!indices.empty()) {
        return;
    }
    // Beside the executable in a build tree; in the shared data folder of an installed one.
    const std::filesystem::path programDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::filesystem::path file = programDir / "seed/indices.json";
    if (!std::filesystem::exists(file)) {
        // A program in /usr/bin looks in /usr/share/lanxi-server/seed.
        file = programDir.parent_path() / "share/lanxi-server/seed/indices.json";
    }
    indices.replaceUniverse(readIndexFile(file));
}

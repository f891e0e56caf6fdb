// make_heavy DATABASE [SEED] [ACCOUNTS]: adds to the server database DATABASE ("sqlite:PATH" or
// "postgresql://…", its schema brought up to date first) one heavy user, 2,000 assets and 50,000
// transfers over ACCOUNTS accounts (20 by default), drawn from SEED (1 by default), and prints the
// user's id.

#include "heavy_user.h"

#include "store/database.h"
#include "store/migrations.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_heavy DATABASE [SEED] [ACCOUNTS]\n";
        return 2;
    }
    try {
        const std::uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 1;
        HeavyShape shape;
        shape.accounts = argc > 3 ? std::stoi(argv[3]) : shape.accounts;
        Database database(argv[1], 1);
        migrate(database);
        std::cout << makeHeavyUser(database, seed, shape) << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "make_heavy: " << error.what() << '\n';
        return 1;
    }
}

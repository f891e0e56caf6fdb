#include "admin_command.h"

#include "options/server_options.h"
#include "store/user_store.h"

#include <iostream>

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

#pragma once

#include <cstdint>
#include <string>

class Database;

// The password_failures table: failed password logins per number, for the lock-out window.
class PasswordFailureStore {
public:
    explicit PasswordFailureStore(Database& database) : database_(database) {}

    // Failures of the number at or after `since`; older ones are forgotten on the way.
    std::int64_t countSince(const std::string& telephone, std::int64_t since);
    void add(const std::string& telephone, std::int64_t at);

private:
    Database& database_;
};

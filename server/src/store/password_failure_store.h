#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;

// The password_failures table: failed password logins per number, for the lock-out window.
class PasswordFailureStore {
public:
    explicit PasswordFailureStore(Database& database) : database_(database) {}

    // Counts a failure for the number before its password is compared, when fewer than `max` are
    // counted at or after `since`; nothing when the number is locked out. Older failures are
    // forgotten on the way. Atomic, so parallel guesses cannot exceed `max`.
    std::optional<std::int64_t> claim(const std::string& telephone, std::int64_t now, std::int64_t since, int max);
    // Takes a claimed failure back, after a right password.
    void release(std::int64_t id);

private:
    Database& database_;
};

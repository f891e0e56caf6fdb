#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;

struct User {
    std::int64_t id = 0;
    std::string telephone;
    std::string nickname;
    std::string avatar;
    bool isActive = true;
    bool isStaff = false;
    std::optional<std::string> passwordHash;
};

// The users table.
class UserStore {
public:
    explicit UserStore(Database& database) : database_(database) {}

    std::optional<User> byId(std::int64_t id);
    std::optional<User> byTelephone(const std::string& telephone);
    // The user with this number, created first (nickname = the number) when there is none.
    User findOrCreate(const std::string& telephone, std::int64_t now);

    void setNickname(std::int64_t id, const std::string& nickname);
    void setAvatar(std::int64_t id, const std::string& avatar);
    // The user's logins but `keepLoginId` end in the same transaction as each of these changes
    // (whoever else holds a login, a lost laptop, is logged out).
    void changePassword(std::int64_t id, std::int64_t keepLoginId, const std::string& hash);
    // A nickname that is still the old number becomes the new one. False, and nothing changes,
    // when another user already has the number.
    bool changeTelephone(std::int64_t id, std::int64_t keepLoginId, const std::string& telephone);
    // False when no user has the number.
    bool setStaff(const std::string& telephone, bool staff);
    // True when any user's avatar is this path.
    bool avatarInUse(const std::string& avatar);

private:
    Database& database_;
};

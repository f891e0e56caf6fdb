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
    void setPasswordHash(std::int64_t id, const std::string& hash);
    void setAvatar(std::int64_t id, const std::string& avatar);
    // False when another user already has the number.
    bool setTelephone(std::int64_t id, const std::string& telephone);
    // False when no user has the number.
    bool setStaff(const std::string& telephone, bool staff);
    // True when any user's avatar is this path.
    bool avatarInUse(const std::string& avatar);

private:
    Database& database_;
};

#include "store/user_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// One user row by a fixed condition ("id = :v" or "telephone = :v") with the value bound.
template <typename Value>
std::optional<User> findUser(soci::session& sql, const char* condition, const Value& value) {
    User user;
    long long id = 0;
    int active = 0;
    int staff = 0;
    std::string hash;
    soci::indicator hashIndicator = soci::i_null;
    sql << std::string("SELECT id, telephone, nickname, avatar, is_active, is_staff, password_hash FROM users WHERE ") +
               condition,
        soci::use(value), soci::into(id), soci::into(user.telephone), soci::into(user.nickname),
        soci::into(user.avatar), soci::into(active), soci::into(staff), soci::into(hash, hashIndicator);
    if (!sql.got_data()) {
        return std::nullopt;
    }
    user.id = id;
    user.isActive = active != 0;
    user.isStaff = staff != 0;
    if (hashIndicator == soci::i_ok) {
        user.passwordHash = hash;
    }
    return user;
}

} // namespace

std::optional<User> UserStore::byId(std::int64_t id) {
    soci::session sql(database_.pool());
    const long long key = id;
    return findUser(sql, "id = :v", key);
}

std::optional<User> UserStore::byTelephone(const std::string& telephone) {
    soci::session sql(database_.pool());
    return findUser(sql, "telephone = :v", telephone);
}

User UserStore::findOrCreate(const std::string& telephone, std::int64_t now) {
    {
        soci::session sql(database_.pool());
        const long long createdAt = now;
        // Two first logins of one number at once: the unique number lets one insert win.
        sql << "INSERT INTO users (telephone, nickname, created_at) VALUES (:t, :n, :c) "
               "ON CONFLICT (telephone) DO NOTHING",
            soci::use(telephone), soci::use(telephone), soci::use(createdAt);
    }
    return byTelephone(telephone).value();
}

void UserStore::setNickname(std::int64_t id, const std::string& nickname) {
    soci::session sql(database_.pool());
    const long long key = id;
    sql << "UPDATE users SET nickname = :n WHERE id = :id", soci::use(nickname), soci::use(key);
}

void UserStore::setPasswordHash(std::int64_t id, const std::string& hash) {
    soci::session sql(database_.pool());
    const long long key = id;
    sql << "UPDATE users SET password_hash = :h WHERE id = :id", soci::use(hash), soci::use(key);
}

void UserStore::setAvatar(std::int64_t id, const std::string& avatar) {
    soci::session sql(database_.pool());
    const long long key = id;
    sql << "UPDATE users SET avatar = :a WHERE id = :id", soci::use(avatar), soci::use(key);
}

bool UserStore::setTelephone(std::int64_t id, const std::string& telephone) {
    soci::session sql(database_.pool());
    const long long key = id;
    // The unique constraint decides a race between two users taking one number.
    soci::statement update = (sql.prepare << "UPDATE users SET telephone = :t WHERE id = :id AND NOT EXISTS "
                                             "(SELECT 1 FROM users WHERE telephone = :t2 AND id <> :id2)",
                              soci::use(telephone), soci::use(key), soci::use(telephone), soci::use(key));
    update.execute(true);
    return update.get_affected_rows() == 1;
}

bool UserStore::setStaff(const std::string& telephone, bool staff) {
    soci::session sql(database_.pool());
    const int flag = staff ? 1 : 0;
    soci::statement update =
        (sql.prepare << "UPDATE users SET is_staff = :s WHERE telephone = :t", soci::use(flag), soci::use(telephone));
    update.execute(true);
    return update.get_affected_rows() == 1;
}

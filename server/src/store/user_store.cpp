/*
 * Looks up, creates and changes rows of the users table, each public method doing its work in a
 * callback passed to Database::run. A method takes the session's prepared statement struct, fills
 * its input fields, runs it, and reads the answer from the bound output fields or the count of
 * changed rows. The structs are reused within a session, so inputs must be set anew before each
 * run. Password and number changes also revoke the user's other logins and commit both steps
 * together.
 */
#include "store/user_store.h"

#include "store/database.h"
#include "store/token_store.h"

#include "store/soci_includes.h"

namespace {

// UserQuery binds its outputs by position, so this order must match its soci::into list; the
// trailing space separates the WHERE appended there.
constexpr char userColumns[] = "SELECT id, telephone, nickname, avatar, is_active, is_staff, password_hash FROM users ";

// One user row, by id or by number. Each statement is prepared once per session and bound to the
// variables beside it.
template <typename Key>
struct UserQuery {
    UserQuery(soci::session& sql, const char* condition)
        : statement((sql.prepare << std::string(userColumns) + condition, soci::use(key), soci::into(id),
                     soci::into(user.telephone), soci::into(user.nickname), soci::into(user.avatar),
                     soci::into(active), soci::into(staff), soci::into(hash, hashIndicator))) {}

    // The caller sets `key` first. The result is a copy, since the next lookup in this session
    // overwrites the bound fields.
    std::optional<User> find(Session& session) {
        if (!session.fetchOne(statement)) {
            return std::nullopt;
        }
        User found = user;
        found.id = id;
        found.isActive = active != 0;
        found.isStaff = staff != 0;
        // A NULL hash becomes nullopt; the indicator is needed because SOCI throws when a NULL is
        // fetched without one.
        found.passwordHash = hashIndicator == soci::i_ok ? std::optional(hash) : std::nullopt;
        return found;
    }

    Key key{};
    User user;
    long long id = 0;
    int active = 0;
    int staff = 0;
    std::string hash;
    soci::indicator hashIndicator = soci::i_null;
    // Declared last: members are constructed in this order, so the bound variables exist before
    // the statement refers to them.
    soci::statement statement;
};

struct UserById : UserQuery<long long> {
    explicit UserById(soci::session& sql) : UserQuery(sql, "WHERE id = :v") {}
};

struct UserByTelephone : UserQuery<std::string> {
    explicit UserByTelephone(soci::session& sql) : UserQuery(sql, "WHERE telephone = :v") {}
};

std::optional<User> findByTelephone(Session& session, const std::string& telephone) {
    auto& query = session.prepared<UserByTelephone>();
    query.key = telephone;
    return query.find(session);
}

// Two first logins of one number at once: the unique number lets one insert win.
struct InsertUser {
    // The number is bound twice, as telephone and as first nickname, because these uses fill the
    // placeholders by position.
    explicit InsertUser(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO users (telephone, nickname, created_at) VALUES (:t, :n, :c) "
                                    "ON CONFLICT (telephone) DO NOTHING",
                     soci::use(telephone), soci::use(telephone), soci::use(createdAt))) {}
    std::string telephone;
    long long createdAt = 0;
    soci::statement statement;
};

// "UPDATE users SET <column> = :v WHERE id = :id" for one text column.
template <typename Tag>
struct SetText {
    // A placeholder can stand for a value but not for a column name, so the name comes from the
    // tag's constant.
    explicit SetText(soci::session& sql)
        : statement((sql.prepare << std::string("UPDATE users SET ") + Tag::column + " = :v WHERE id = :id",
                     soci::use(value), soci::use(id))) {}
    std::string value;
    long long id = 0;
    soci::statement statement;
};

struct NicknameColumn {
    static constexpr const char* column = "nickname";
};
struct PasswordHashColumn {
    static constexpr const char* column = "password_hash";
};
struct AvatarColumn {
    static constexpr const char* column = "avatar";
};

// Works on the caller's session so that changePassword can include it in its transaction. The row
// count is dropped, so an unknown id goes unreported.
template <typename Tag>
void setTextIn(Session& session, std::int64_t id, const std::string& value) {
    auto& update = session.prepared<SetText<Tag>>();
    update.value = value;
    update.id = id;
    session.change(update.statement);
}

template <typename Tag>
void setText(Database& database, std::int64_t id, const std::string& value) {
    database.run([&](Session& session) { setTextIn<Tag>(session, id, value); });
}

// The unique constraint decides a race between two users taking one number. A nickname that is
// still the old number (as a first login names the user) would otherwise show a number that is
// no longer the user's.
struct SetTelephone {
    // The right-hand sides see the row as it was, so the CASE compares the nickname with the old
    // number: with "111" as both, a change to "222" sets both, while a nickname "Ann" stays. The
    // id <> :id2 test lets a user set the number already held; a number found with another user
    // gives zero changed rows.
    explicit SetTelephone(soci::session& sql)
        : statement((sql.prepare << "UPDATE users SET telephone = :t, "
                                    "nickname = CASE WHEN nickname = telephone THEN :t1 ELSE nickname END "
                                    "WHERE id = :id AND NOT EXISTS "
                                    "(SELECT 1 FROM users WHERE telephone = :t2 AND id <> :id2)",
                     soci::use(telephone), soci::use(telephone), soci::use(id), soci::use(telephone),
                     soci::use(id))) {}
    std::string telephone;
    long long id = 0;
    soci::statement statement;
};

struct SetStaff {
    explicit SetStaff(soci::session& sql)
        : statement((sql.prepare << "UPDATE users SET is_staff = :s WHERE telephone = :t", soci::use(flag),
                     soci::use(telephone))) {}
    int flag = 0;
    std::string telephone;
    soci::statement statement;
};

// The selected 1 is only a filler: whether a row came back is the answer, and LIMIT 1 ends the
// search at the first match.
struct AvatarInUse {
    explicit AvatarInUse(soci::session& sql)
        : statement((sql.prepare << "SELECT 1 FROM users WHERE avatar = :a LIMIT 1", soci::use(avatar),
                     soci::into(one))) {}
    std::string avatar;
    int one = 0;
    soci::statement statement;
};

} // namespace

std::optional<User> UserStore::byId(std::int64_t id) {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<UserById>();
        query.key = id;
        return query.find(session);
    });
}

std::optional<User> UserStore::byTelephone(const std::string& telephone) {
    return database_.run([&](Session& session) { return findByTelephone(session, telephone); });
}

// Inserts before looking: on a conflict the existing row keeps its nickname and created_at, and
// the read that follows returns whichever row stands. value() throws if none is found.
User UserStore::findOrCreate(const std::string& telephone, std::int64_t now) {
    return database_.run([&](Session& session) {
        auto& insert = session.prepared<InsertUser>();
        insert.telephone = telephone;
        insert.createdAt = now;
        session.change(insert.statement);
        return findByTelephone(session, telephone).value();
    });
}

void UserStore::setNickname(std::int64_t id, const std::string& nickname) {
    setText<NicknameColumn>(database_, id, nickname);
}

// `hash` is stored as given, so the caller hashes the password beforehand.
void UserStore::changePassword(std::int64_t id, std::int64_t keepLoginId, const std::string& hash) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        setTextIn<PasswordHashColumn>(session, id, hash);
        revokeOtherLogins(session, id, keepLoginId);
        transaction.commit();
    });
}

void UserStore::setAvatar(std::int64_t id, const std::string& avatar) {
    setText<AvatarColumn>(database_, id, avatar);
}

bool UserStore::changeTelephone(std::int64_t id, std::int64_t keepLoginId, const std::string& telephone) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& update = session.prepared<SetTelephone>();
        update.telephone = telephone;
        update.id = id;
        // Zero rows means the number is another user's or no user has this id. Returning here
        // skips both the revocation and the commit.
        if (session.change(update.statement) != 1) {
            return false;
        }
        revokeOtherLogins(session, id, keepLoginId);
        transaction.commit();
        return true;
    });
}

bool UserStore::setStaff(const std::string& telephone, bool staff) {
    return database_.run([&](Session& session) {
        auto& update = session.prepared<SetStaff>();
        update.flag = staff ? 1 : 0;
        update.telephone = telephone;
        return session.change(update.statement) == 1;
    });
}

bool UserStore::avatarInUse(const std::string& avatar) {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<AvatarInUse>();
        query.avatar = avatar;
        return session.fetchOne(query.statement);
    });
}

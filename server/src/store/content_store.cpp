/*
 * Reads settings texts and active notices, each call on one session borrowed through
 * Database::run. Results are copied out of the session's cached query objects, whose variables the
 * next call overwrites.
 */
#include "store/content_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

struct SettingQuery {
    explicit SettingQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT setting_value FROM settings WHERE setting_key = :k", soci::use(key),
                     soci::into(value))) {}
    std::string key;
    std::string value;
    soci::statement statement;
};

struct ActiveNoticesQuery {
    explicit ActiveNoticesQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT id, title, detail, created_at FROM notices WHERE is_active = 1 "
                                    "ORDER BY created_at DESC, id DESC",
                     soci::into(id), soci::into(notice.title), soci::into(notice.detail), soci::into(createdAt))) {}
    // Fetched as long long and copied into the notice row by row, because std::int64_t may be a
    // different type on some platforms.
    long long id = 0;
    long long createdAt = 0;
    Notice notice;
    soci::statement statement;
};

} // namespace

std::optional<std::string> ContentStore::setting(const std::string& key) {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<SettingQuery>();
        query.key = key;
        // A missing key gives nullopt, which stays distinct from a setting stored as empty text.
        return session.fetchOne(query.statement) ? std::optional(query.value) : std::nullopt;
    });
}

std::vector<Notice> ContentStore::activeNotices() {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<ActiveNoticesQuery>();
        // Created inside the operation, so that when run() repeats it after a lost connection the
        // list starts empty and no notice appears twice.
        std::vector<Notice> notices;
        query.statement.execute();
        while (query.statement.fetch()) {
            query.notice.id = query.id;
            query.notice.createdAt = query.createdAt;
            notices.push_back(query.notice);
        }
        session.finish(query.statement);
        return notices;
    });
}

#include "store/content_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

std::optional<std::string> ContentStore::setting(const std::string& key) {
    soci::session sql(database_.pool());
    std::string value;
    sql << "SELECT setting_value FROM settings WHERE setting_key = :k", soci::use(key), soci::into(value);
    return sql.got_data() ? std::optional(value) : std::nullopt;
}

std::vector<Notice> ContentStore::activeNotices() {
    soci::session sql(database_.pool());
    long long id = 0;
    long long createdAt = 0;
    Notice notice;
    soci::statement select = (sql.prepare << "SELECT id, title, detail, created_at FROM notices WHERE is_active = 1 "
                                             "ORDER BY created_at DESC, id DESC",
                              soci::into(id), soci::into(notice.title), soci::into(notice.detail),
                              soci::into(createdAt));
    select.execute();
    std::vector<Notice> notices;
    while (select.fetch()) {
        notice.id = id;
        notice.createdAt = createdAt;
        notices.push_back(notice);
    }
    return notices;
}

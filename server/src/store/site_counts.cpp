/*
 * Reads the numbers of users, accounts and assets with a single SELECT of three subqueries, so
 * that all three figures arrive in one row.
 */
#include "store/site_counts.h"

#include "store/database.h"

#include "store/soci_includes.h"

SiteCountFigures SiteCounts::read() {
    return database_.run([](Session& session) {
        long long users = 0;
        long long accounts = 0;
        long long assets = 0;
        session.sql() << "SELECT (SELECT COUNT(*) FROM users), (SELECT COUNT(*) FROM accounts),"
                         " (SELECT COUNT(*) FROM assets)",
            soci::into(users), soci::into(accounts), soci::into(assets);
        return SiteCountFigures{users, accounts, assets};
    });
}

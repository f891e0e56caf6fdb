/*
 * Answers a yes-or-no question about the database by running SELECT 1 through a statement the
 * session keeps, and turns a StoreError into false while other exceptions pass through.
 */
#include "store/database_probe.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

struct PingStatement {
    explicit PingStatement(soci::session& sql) : statement((sql.prepare << "SELECT 1", soci::into(one))) {}
    int one = 0;
    soci::statement statement;
};

} // namespace

bool DatabaseProbe::reachable() {
    try {
        return database_.run([](Session& session) {
            auto& ping = session.prepared<PingStatement>();
            return session.fetchOne(ping.statement) && ping.one == 1;
        });
    } catch (const StoreError&) {
        return false;
    }
}

/*
 * Holds one computed result per strategy: replaceAll swaps the whole table in one transaction, and
 * find reads a single row through a statement kept prepared on the session.
 */
#include "store/strategy_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

struct ResultQuery {
    explicit ResultQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT detail, computed_at FROM strategy_results WHERE strategy_id = :i",
                     soci::use(id), soci::into(detail), soci::into(computedAt))) {}
    long long id = 0;
    std::string detail;
    long long computedAt = 0;
    soci::statement statement;
};

} // namespace

// A run replaces the results a few times a day, so its statements are prepared on each use.
void StrategyStore::replaceAll(const std::vector<StrategyResult>& results) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        // Shares the transaction with the inserts, so a failed insert does not leave the table
        // emptied. A strategy absent from `results` loses its row, and an empty list clears the
        // table.
        session.sql() << "DELETE FROM strategy_results";
        for (const StrategyResult& result : results) {
            // SOCI binds by reference and executes at the end of the full expression, so the value
            // needs a named variable that lives that long.
            const long long computedAt = result.computedAt;
            session.sql() << "INSERT INTO strategy_results (strategy_id, detail, computed_at) VALUES (:i, :d, :c)",
                soci::use(result.strategyId), soci::use(result.detail), soci::use(computedAt);
        }
        transaction.commit();
    });
}

std::optional<StrategyResult> StrategyStore::find(long long strategyId) const {
    return database_.run([&](Session& session) -> std::optional<StrategyResult> {
        auto& query = session.prepared<ResultQuery>();
        query.id = strategyId;
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        return StrategyResult{strategyId, query.detail, query.computedAt};
    });
}

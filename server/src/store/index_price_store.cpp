/*
 * Keeps daily closes per security and a version number that moves with them. storeCloses writes
 * the closes and raises the version in one transaction, while closes and version are separate
 * reads, so a caller that caches must take the version first and the closes second. Dates are
 * handled as yyyy-MM-dd text, whose alphabetical order is also date order.
 */
#include "store/index_price_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

// Rows come in batches of this many, which keeps a ten-year read to a few round trips.
constexpr std::size_t batchRows = 1024;

struct SecurityIdsQuery {
    explicit SecurityIdsQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT DISTINCT secid FROM indices ORDER BY secid", soci::into(secid))) {}
    std::string secid;
    soci::statement statement;
};

// MAX over no rows still returns one row, holding NULL; the indicator receives that, as SOCI
// throws when a NULL arrives without one.
struct LastDateQuery {
    explicit LastDateQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT MAX(trade_date) FROM index_prices WHERE secid = :s", soci::use(secid),
                     soci::into(date, indicator))) {}
    std::string secid;
    std::string date;
    soci::indicator indicator = soci::i_null;
    soci::statement statement;
};

struct UpsertClose {
    explicit UpsertClose(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO index_prices (secid, trade_date, close) VALUES (:s, :d, :c) "
                                    "ON CONFLICT (secid, trade_date) DO UPDATE SET close = excluded.close",
                     soci::use(secid), soci::use(date), soci::use(close))) {}
    std::string secid;
    std::string date;
    double close = 0;
    soci::statement statement;
};

// The first store of a security inserts version 1 and later ones make it 2, 3 and so on. If a
// reader sees 4 and a store raises it to 5 before the closes are read, the copy marked 4 merely
// gets read again; reading the closes first could mark old ones as 5.
struct BumpVersion {
    explicit BumpVersion(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO index_price_versions (secid, version) VALUES (:s, 1) "
                                    "ON CONFLICT (secid) DO UPDATE SET version = index_price_versions.version + 1",
                     soci::use(secid))) {}
    std::string secid;
    soci::statement statement;
};

struct VersionQuery {
    explicit VersionQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT version FROM index_price_versions WHERE secid = :s", soci::use(secid),
                     soci::into(version))) {}
    std::string secid;
    long long version = 0;
    soci::statement statement;
};

// An open end is the empty text below every date or the text above every date, so one statement
// serves every range.
struct ClosesQuery {
    explicit ClosesQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT trade_date, close FROM index_prices WHERE secid = :s "
                                    "AND trade_date >= :f AND trade_date <= :t ORDER BY trade_date",
                     soci::use(secid), soci::use(from), soci::use(to), soci::into(dates), soci::into(values))) {}
    std::string secid;
    std::string from;
    std::string to;
    std::vector<std::string> dates;
    std::vector<double> values;
    soci::statement statement;
};

} // namespace

std::vector<std::string> IndexPriceStore::securityIds() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<SecurityIdsQuery>();
        std::vector<std::string> ids;
        query.statement.execute();
        while (query.statement.fetch()) {
            ids.push_back(query.secid);
        }
        session.finish(query.statement);
        return ids;
    });
}

std::optional<std::string> IndexPriceStore::lastDate(const std::string& secid) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<LastDateQuery>();
        query.secid = secid;
        session.fetchOne(query.statement);
        // The indicator decides, not the presence of a row, and it keeps query.date from being
        // used when the value was NULL.
        return query.indicator == soci::i_ok ? std::optional(query.date) : std::nullopt;
    });
}

void IndexPriceStore::storeCloses(const std::string& secid, const std::vector<DailyClose>& closes) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& upsert = session.prepared<UpsertClose>();
        upsert.secid = secid;
        for (const DailyClose& close : closes) {
            upsert.date = close.date;
            upsert.close = close.close;
            session.change(upsert.statement);
        }
        // Raised even when `closes` is empty, and inside the transaction, so that new closes and
        // their new number are committed together.
        auto& bump = session.prepared<BumpVersion>();
        bump.secid = secid;
        session.change(bump.statement);
        transaction.commit();
    });
}

std::vector<DailyClose> IndexPriceStore::closes(const std::string& secid, const std::string& from,
                                                const std::string& to) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<ClosesQuery>();
        query.secid = secid;
        query.from = from;
        // An empty upper bound would exclude every date, so it is replaced; an empty `from`
        // already sorts below them all.
        query.to = to.empty() ? std::string("9999-12-31") : to;
        std::vector<DailyClose> closes;
        // SOCI fetches up to as many rows as the vectors hold, and an earlier call left them
        // shrunk, so they get their full size before execute.
        query.dates.resize(batchRows);
        query.values.resize(batchRows);
        query.statement.execute();
        while (query.statement.fetch()) {
            // The last batch shrinks the vectors to the rows it got: 2500 rows arrive as 1024,
            // 1024 and 452. Hence the loop runs to size() and the vectors grow back before the
            // next fetch.
            for (std::size_t i = 0; i < query.dates.size(); ++i) {
                closes.push_back(DailyClose{query.dates[i], query.values[i]});
            }
            query.dates.resize(batchRows);
            query.values.resize(batchRows);
        }
        session.finish(query.statement);
        return closes;
    });
}

long long IndexPriceStore::version(const std::string& secid) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<VersionQuery>();
        query.secid = secid;
        return session.fetchOne(query.statement) ? query.version : 0LL;
    });
}

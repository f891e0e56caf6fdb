/*
 * Reads and writes exchange rates through statements kept by the session, each bound to the
 * variables beside it. A method fills the input variables first and then runs the statement, and
 * reads copy the output variables row by row because the next fetch overwrites them. Rates are
 * sent and read as text and become Money only through storedRate, so one malformed rate fails the
 * whole read.
 */
#include "store/fx_rate_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

#include <stdexcept>

namespace {

// Above every date, so that the rates in force then are the newest of each currency.
constexpr const char* afterEveryDate = "9999-12-31";

// The newest rate of each currency dated on or before :d. Rates are decimal texts, read back
// exactly as stored.
struct RatesOnQuery {
    // For rates of one currency dated 1990-01-01, 2024-03-01 and 2024-03-05, a :d of 2024-03-04
    // picks the one of 2024-03-01. A currency with no rate that old yields no row, because MAX is
    // then NULL and equals nothing.
    explicit RatesOnQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT currency, cny_per_unit FROM fx_rates r WHERE rate_date = "
                                    "(SELECT MAX(rate_date) FROM fx_rates n WHERE n.currency = r.currency "
                                    "AND n.rate_date <= :d)",
                     soci::use(date), soci::into(currency), soci::into(rate))) {}
    std::string date;
    std::string currency;
    std::string rate;
    soci::statement statement;
};

// Ascending by date within each currency, as DatedRates takes them.
struct EveryRate {
    explicit EveryRate(soci::session& sql)
        : statement((sql.prepare << "SELECT currency, rate_date, cny_per_unit FROM fx_rates ORDER BY currency, rate_date",
                     soci::into(currency), soci::into(date), soci::into(rate))) {}
    std::string currency;
    std::string date;
    std::string rate;
    soci::statement statement;
};

// Throws rather than skipping the row, since a skipped currency would look like one that has no
// rate.
Money storedRate(const std::string& currency, const std::string& text) {
    const auto rate = Money::parse(text);
    if (!rate) {
        throw StoreError("fx_rates holds a rate that is no decimal: " + currency);
    }
    return *rate;
}

struct UpsertRate {
    explicit UpsertRate(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO fx_rates (rate_date, currency, cny_per_unit) VALUES (:d, :c, :r) "
                                    "ON CONFLICT (rate_date, currency) DO UPDATE SET cny_per_unit = excluded.cny_per_unit",
                     soci::use(date), soci::use(currency), soci::use(rate))) {}
    std::string date;
    std::string currency;
    std::string rate;
    soci::statement statement;
};

} // namespace

std::map<std::string, Money> FxRateStore::latest() const {
    return on(afterEveryDate);
}

std::map<std::string, Money> FxRateStore::on(const std::string& date) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<RatesOnQuery>();
        query.date = date;
        std::map<std::string, Money> rates;
        session.fetchEach(query.statement, [&] {
            rates.insert_or_assign(query.currency, storedRate(query.currency, query.rate));
        });
        // Set after the rows, so that a stored CNY row cannot replace the fixed rate of 1.
        rates.insert_or_assign("CNY", Money::whole(1));
        return rates;
    });
}

DatedRates FxRateStore::history() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<EveryRate>();
        DatedRates rates;
        session.fetchEach(query.statement, [&] {
            // The query's order reaches DatedRates unchanged; no CNY entry is added here, unlike
            // in on().
            rates.add(query.currency, query.date, storedRate(query.currency, query.rate));
        });
        return rates;
    });
}

void FxRateStore::store(const std::string& date, const std::string& currency, const Money& cnyPerUnit) {
    database_.run([&](Session& session) {
        auto& upsert = session.prepared<UpsertRate>();
        upsert.date = date;
        upsert.currency = currency;
        upsert.rate = cnyPerUnit.exact();
        session.change(upsert.statement);
    });
}

/*
 * Lists the securities found among the asset rows of item_type 1 and writes prices back to those
 * rows by secid. The reading side reduces many rows to one per security, while the writing side
 * lets one statement update every row of a security.
 */
#include "store/held_securities.h"

#include "store/database.h"

#include "store/soci_includes.h"

namespace {

struct EverySecurity {
    explicit EverySecurity(soci::session& sql)
        : statement((sql.prepare << "SELECT secid, market, finance_data FROM assets WHERE item_type = 1"
                                    " ORDER BY secid, id",
                     soci::into(secid), soci::into(market), soci::into(financeData))) {}
    std::string secid;
    std::string market;
    std::string financeData;
    soci::statement statement;
};

struct SetEveryonesPrice {
    explicit SetEveryonesPrice(soci::session& sql)
        : statement((sql.prepare << "UPDATE assets SET price = :p WHERE item_type = 1 AND secid = :s", soci::use(price),
                     soci::use(secid))) {}
    std::string price;
    std::string secid;
    soci::statement statement;
};

} // namespace

std::vector<HeldSecurity> HeldSecurities::list() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<EverySecurity>();
        std::vector<HeldSecurity> securities;
        session.fetchEach(query.statement, [&] {
            // Rows of one secid are adjacent and ordered by id, so comparing with the last entry
            // is enough: rows A/1, A/5, B/2 give A from row 1 and then B.
            if (securities.empty() || securities.back().secid != query.secid) {
                securities.push_back({query.secid, query.market, query.financeData});
            }
        });
        return securities;
    });
}

void HeldSecurities::setPrices(const std::vector<SecurityPrice>& prices) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& update = session.prepared<SetEveryonesPrice>();
        for (const SecurityPrice& each : prices) {
            update.price = each.price.exact();
            update.secid = each.secid;
            session.change(update.statement);
        }
        // Reached only after every update has run, so an exception on the way skips the commit.
        transaction.commit();
    });
}

#include "store/asset_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

#include <algorithm>

namespace {

Money storedDecimal(const std::string& text) {
    const auto parsed = Money::parse(text);
    if (!parsed) {
        throw StoreError("assets holds a quantity or price that is no decimal");
    }
    return *parsed;
}

// Each statement is prepared once per session and bound to the variables beside it.

// The columns an asset's fields are written to and read from, in one order.
struct FieldColumns {
    void set(const AssetFields& fields) {
        accountId = fields.accountId;
        name = fields.name;
        sCode = fields.sCode;
        num = fields.num.exact();
        price = fields.price.exact();
        itemType = fields.itemType;
        currency = fields.currency;
        secid = fields.secid;
        market = fields.market;
        financeData = fields.financeData;
    }

    AssetFields fields() const {
        return AssetFields{accountId, name,  sCode,  storedDecimal(num), storedDecimal(price), itemType,
                           currency,  secid, market, financeData};
    }

    long long accountId = 0;
    std::string name;
    std::string sCode;
    std::string num;
    std::string price;
    int itemType = 0;
    std::string currency;
    std::string secid;
    std::string market;
    std::string financeData;
};

struct InsertAsset : FieldColumns {
    explicit InsertAsset(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO assets (user_id, account_id, name, s_code, num, price, item_type,"
                                    " currency, secid, market, finance_data, created_at)"
                                    " VALUES (:u, :a, :n, :s, :q, :p, :t, :c, :i, :m, :f, :at) RETURNING id",
                     soci::use(userId), soci::use(accountId), soci::use(name), soci::use(sCode), soci::use(num),
                     soci::use(price), soci::use(itemType), soci::use(currency), soci::use(secid),
                     soci::use(market), soci::use(financeData), soci::use(createdAt), soci::into(id))) {}
    long long userId = 0;
    long long createdAt = 0;
    long long id = 0;
    soci::statement statement;
};

struct AssetsOfAccount : FieldColumns {
    explicit AssetsOfAccount(soci::session& sql)
        : statement((sql.prepare << "SELECT id, account_id, name, s_code, num, price, item_type, currency, secid,"
                                    " market, finance_data FROM assets WHERE account_id = :a AND user_id = :u"
                                    " ORDER BY id",
                     soci::use(wantedAccount), soci::use(userId), soci::into(id), soci::into(accountId),
                     soci::into(name), soci::into(sCode), soci::into(num), soci::into(price), soci::into(itemType),
                     soci::into(currency), soci::into(secid), soci::into(market), soci::into(financeData))) {}
    long long wantedAccount = 0;
    long long userId = 0;
    long long id = 0;
    soci::statement statement;
};

// Only the columns the figures need, for all of a user's accounts in one query: a merged view
// costs one round trip, and the suggestion records are not read.
struct WorthOfUser {
    explicit WorthOfUser(soci::session& sql)
        : statement((sql.prepare << "SELECT account_id, num, price, currency FROM assets WHERE user_id = :u",
                     soci::use(userId), soci::into(accountId), soci::into(num), soci::into(price),
                     soci::into(currency))) {}
    long long userId = 0;
    long long accountId = 0;
    std::string num;
    std::string price;
    std::string currency;
    soci::statement statement;
};

struct SetPrice {
    explicit SetPrice(soci::session& sql)
        : statement((sql.prepare << "UPDATE assets SET price = :p WHERE account_id = :a AND user_id = :u"
                                    " AND item_type = 1 AND secid = :s",
                     soci::use(price), soci::use(accountId), soci::use(userId), soci::use(secid))) {}
    std::string price;
    long long accountId = 0;
    long long userId = 0;
    std::string secid;
    soci::statement statement;
};

} // namespace

std::int64_t AssetStore::add(std::int64_t userId, const AssetFields& fields, std::int64_t now) {
    return database_.run([&](Session& session) {
        auto& insert = session.prepared<InsertAsset>();
        insert.set(fields);
        insert.userId = userId;
        insert.createdAt = now;
        if (!session.fetchOne(insert.statement)) {
            throw StoreError("inserting an asset gave no id");
        }
        return static_cast<std::int64_t>(insert.id);
    });
}

std::vector<Asset> AssetStore::inAccounts(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<AssetsOfAccount>();
        std::vector<Asset> assets;
        for (const std::int64_t accountId : accountIds) {
            query.wantedAccount = accountId;
            query.userId = userId;
            query.statement.execute();
            try {
                while (query.statement.fetch()) {
                    assets.push_back(Asset{query.id, query.fields()});
                }
            } catch (...) {
                session.finish(query.statement);
                throw;
            }
            session.finish(query.statement);
        }
        return assets;
    });
}

std::vector<AssetWorth> AssetStore::worthIn(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<WorthOfUser>();
        query.userId = userId;
        std::vector<AssetWorth> worth;
        query.statement.execute();
        try {
            while (query.statement.fetch()) {
                if (std::find(accountIds.begin(), accountIds.end(), query.accountId) != accountIds.end()) {
                    worth.push_back({storedDecimal(query.num), storedDecimal(query.price), query.currency});
                }
            }
        } catch (...) {
            session.finish(query.statement);
            throw;
        }
        session.finish(query.statement);
        return worth;
    });
}

void AssetStore::setPrices(std::int64_t userId, const std::vector<std::int64_t>& accountIds,
                           const std::vector<SecurityPrice>& prices) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& update = session.prepared<SetPrice>();
        for (const std::int64_t accountId : accountIds) {
            for (const SecurityPrice& each : prices) {
                update.price = each.price.exact();
                update.accountId = accountId;
                update.userId = userId;
                update.secid = each.secid;
                session.change(update.statement);
            }
        }
        transaction.commit();
    });
}

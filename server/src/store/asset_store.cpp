/*
 * Keeps asset rows and their tag links, and passes changes in holdings on to balance() so that the
 * money side can follow. Reads fill the variables of a session's prepared statement and copy them
 * out per row. Adding, editing and removing share one pattern: open a Transaction, write the rows,
 * call balance() with the signed change in quantity, then commit. A failed step returns early or
 * throws before the commit, so rows, links and balancing entries are kept together or not at all.
 */
#include "store/asset_store.h"

#include "store/cash_book.h"
#include "store/database.h"
#include "store/quota_check.h"

#include "store/soci_includes.h"

#include <algorithm>
#include <map>

// Turns the stored text of a quantity or price into Money. It throws on text that does not parse,
// so one damaged row fails the whole read instead of entering the figures as zero.
Money storedDecimal(const std::string& text) {
    const auto parsed = Money::parse(text);
    if (!parsed) {
        throw StoreError("assets holds a quantity or price that is no decimal");
    }
    return *parsed;
}

namespace {

// Each statement is prepared once per session and bound to the variables beside it.

// The columns an asset's fields are written to and read from, in one order.
struct FieldColumns {
    // Quantity and price are bound as decimal text and come back through storedDecimal in
    // fields().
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

    // Filled by position, so the order must follow AssetFields; most neighbours are strings, and a
    // swap among them would go unnoticed by the compiler. The result is a copy that stays valid
    // after the next fetch.
    AssetFields fields() const {
        return AssetFields{accountId, name,  sCode,  storedDecimal(num), storedDecimal(price), itemType,
                           currency,  secid, market, financeData};
    }

    // An input when inserting, but an output in the queries that select account_id.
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

// The twelve inputs match the placeholders by position, not by their letters; id is the one
// output, delivered by RETURNING.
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

// wantedAccount is kept apart from the inherited accountId because each fetched row writes to
// accountId; the search key must not share a variable with an output.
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

// One asset as it stands, read within the transaction that changes it.
struct AssetById : FieldColumns {
    // Here id is the search key and is not selected, so the caller already knows it.
    explicit AssetById(soci::session& sql)
        : statement((sql.prepare << "SELECT account_id, name, s_code, num, price, item_type, currency, secid, market,"
                                    " finance_data FROM assets WHERE id = :i AND user_id = :u",
                     soci::use(id), soci::use(userId), soci::into(accountId), soci::into(name), soci::into(sCode),
                     soci::into(num), soci::into(price), soci::into(itemType), soci::into(currency),
                     soci::into(secid), soci::into(market), soci::into(financeData))) {}
    long long id = 0;
    long long userId = 0;
    soci::statement statement;
};

// Only the columns the figures need, for all of a user's accounts in one query: a merged view, or
// every account of the user, costs one round trip, and the suggestion records are not read.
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

// The tags on the assets of one account, in tag-tree order: built-in roots by their order, then
// the user's by order number; within a root the built-in children by their order, then the
// user's oldest first.
struct TagsOfAccount {
    // The join to r, the tag's parent, gives the root its sort keys and leaves out a tag without a
    // parent row. The first CASE gives built-in roots 0 and the user's 1, so a built-in root with
    // order number 9 still precedes a user's root with order number 1.
    explicit TagsOfAccount(soci::session& sql)
        : statement((sql.prepare << "SELECT l.asset_id, t.id, t.name FROM asset_tags l"
                                    " JOIN assets a ON a.id = l.asset_id JOIN tags t ON t.id = l.tag_id"
                                    " JOIN tags r ON r.id = t.parent_id"
                                    " WHERE a.account_id = :a AND a.user_id = :u"
                                    " ORDER BY l.asset_id, CASE WHEN r.user_id = 0 THEN 0 ELSE 1 END, r.order_no,"
                                    " r.id, CASE WHEN t.user_id = 0 THEN t.order_no ELSE 0 END, t.id",
                     soci::use(accountId), soci::use(userId), soci::into(assetId), soci::into(tagId),
                     soci::into(name))) {}
    long long accountId = 0;
    long long userId = 0;
    long long assetId = 0;
    long long tagId = 0;
    std::string name;
    soci::statement statement;
};

// Links an asset to a tag only while the tag is a child the user may use.
struct LinkTag {
    // The values come from a SELECT on tags, so an unknown tag, a root or another user's tag
    // inserts zero rows without an error; the caller has to look at the row count. userId is bound
    // twice, once as the value to store and once for the ownership test.
    explicit LinkTag(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO asset_tags (asset_id, tag_id, user_id)"
                                    " SELECT :a, id, :u FROM tags WHERE id = :t AND parent_id <> 0"
                                    " AND (user_id = 0 OR user_id = :o)",
                     soci::use(assetId), soci::use(userId), soci::use(tagId), soci::use(userId))) {}
    long long assetId = 0;
    long long userId = 0;
    long long tagId = 0;
    soci::statement statement;
};

// The typed price is kept just for item_type 0. Saving 10 units at 5 on a row of item_type 1
// priced 7 stores the 10 and leaves the price at 7.
struct SaveEdit {
    explicit SaveEdit(soci::session& sql)
        : statement((sql.prepare << "UPDATE assets SET num = :n,"
                                    " price = CASE WHEN item_type = 0 THEN :p ELSE price END"
                                    " WHERE id = :i AND user_id = :u",
                     soci::use(num), soci::use(price), soci::use(id), soci::use(userId))) {}
    std::string num;
    std::string price;
    long long id = 0;
    long long userId = 0;
    soci::statement statement;
};

// Matches by secid, so if an account holds the same security in two rows, both get the price.
// Quantities stay as they are.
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

// The count stops at :n rows, so checking a quota does not get slower as an account grows beyond
// it.
constexpr char sqlAssetsOfAccount[] =
    "SELECT COUNT(*) FROM (SELECT 1 FROM assets WHERE account_id = :k LIMIT :n) capped";

// Assets come out in the order of the given account ids, and by asset id within each. An account
// that is not the user's adds nothing and raises no error.
std::vector<Asset> assetsIn(Session& session, std::int64_t userId, const std::vector<std::int64_t>& accountIds) {
    auto& query = session.prepared<AssetsOfAccount>();
    std::vector<Asset> assets;
    for (const std::int64_t accountId : accountIds) {
        query.wantedAccount = accountId;
        query.userId = userId;
        session.fetchEach(query.statement, [&] {
            assets.push_back(Asset{query.id, query.fields()});
        });
    }
    return assets;
}

// Empty when the asset does not exist or belongs to another user. Call it before the row is
// written, as its callers need the old quantity.
std::optional<AssetFields> storedAsset(Session& session, std::int64_t userId, std::int64_t assetId) {
    auto& query = session.prepared<AssetById>();
    query.id = assetId;
    query.userId = userId;
    if (!session.fetchOne(query.statement)) {
        return std::nullopt;
    }
    return query.fields();
}

// A change of `subject`'s holding by `num` units at `price`.
ValueChange valueChange(const AssetFields& subject, Money num, Money price, const std::string& why) {
    // The sign of `num` gives the direction: positive when the holding grows, negative when it
    // shrinks. The text in `why` is put directly before the asset's name, so it has to bring its
    // own separator.
    return ValueChange{subject.accountId, subject.currency, num, price, why + subject.name};
}

} // namespace

// Opens no transaction of its own, so it can be one step in a caller's; the row lasts only if that
// caller commits.
std::int64_t insertAsset(Session& session, std::int64_t userId, const AssetFields& fields, std::int64_t now) {
    auto& insert = session.prepared<InsertAsset>();
    insert.set(fields);
    insert.userId = userId;
    insert.createdAt = now;
    if (!session.fetchWritten(insert.statement)) {
        throw StoreError("inserting an asset gave no id");
    }
    return insert.id;
}

std::optional<std::int64_t> AssetStore::add(std::int64_t userId, const AssetFields& fields, std::int64_t now,
                                             const std::vector<std::int64_t>& tagIds, std::int64_t quota,
                                             Funded funded) {
    return database_.run([&](Session& session) -> std::optional<std::int64_t> {
        Transaction transaction(session);
        // Runs before the insert, so the count covers the assets already there and not the new
        // one.
        checkQuota<sqlAssetsOfAccount>(session, Quota::assetsPerAccount, quota, fields.accountId);
        const std::int64_t id = insertAsset(session, userId, fields, now);
        auto& link = session.prepared<LinkTag>();
        for (const std::int64_t tagId : tagIds) {
            link.assetId = id;
            link.userId = userId;
            link.tagId = tagId;
            // One refused tag gives up the whole call: returning here skips the commit, so the
            // asset inserted above and any links made so far go too.
            if (session.change(link.statement) != 1) {
                return std::nullopt;
            }
        }
        // A new asset counts as a change from nothing: 100 units at 2.5 are passed on as +100 at
        // 2.5. It comes before the commit so that the asset can't be stored without its
        // counterpart.
        balance(session, userId, fields, valueChange(fields, fields.num, fields.price, "新增资产："), funded.funding,
                now, funded.transferQuota);
        transaction.commit();
        return id;
    });
}

std::vector<Asset> AssetStore::inAccounts(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const {
    return database_.run([&](Session& session) { return assetsIn(session, userId, accountIds); });
}

// Reads the assets first, then the tags with one query per account instead of one per asset, and
// joins the two in memory by asset id.
std::vector<TaggedAsset> AssetStore::taggedIn(std::int64_t userId, const std::vector<std::int64_t>& accountIds) const {
    return database_.run([&](Session& session) {
        std::vector<TaggedAsset> tagged;
        for (Asset& asset : assetsIn(session, userId, accountIds)) {
            tagged.push_back({std::move(asset), {}});
        }
        std::map<std::int64_t, std::vector<TagRef>> tagsByAsset;
        auto& query = session.prepared<TagsOfAccount>();
        for (const std::int64_t accountId : accountIds) {
            query.accountId = accountId;
            query.userId = userId;
            session.fetchEach(query.statement, [&] {
                // Appending keeps the query's order, so each asset's tags stay in tag-tree order
                // although the map itself is sorted by asset id.
                tagsByAsset[query.assetId].push_back({query.tagId, query.name});
            });
        }
        for (TaggedAsset& each : tagged) {
            const auto found = tagsByAsset.find(each.asset.id);
            // An asset without links has no entry in the map and keeps its empty tag list.
            if (found != tagsByAsset.end()) {
                each.tags = std::move(found->second);
            }
        }
        return tagged;
    });
}

// The rows come in no set order, since the query has no ORDER BY; callers group them by account
// id.
std::vector<AssetWorth> AssetStore::worthOf(std::int64_t userId) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<WorthOfUser>();
        query.userId = userId;
        std::vector<AssetWorth> worth;
        session.fetchEach(query.statement, [&] {
            worth.push_back({query.accountId, storedDecimal(query.num), storedDecimal(query.price), query.currency});
        });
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
                // Each price is tried in each account, so 2 accounts and 3 prices run 6 updates.
                // The row count is ignored because an account need not hold every security in the
                // list.
                session.change(update.statement);
            }
        }
        transaction.commit();
    });
}

// Works in two passes, first writing all the edits and then balancing those that ask for it. False
// means that an asset was missing or not the user's, and then none of the edits is kept.
bool AssetStore::saveEdits(std::int64_t userId, const std::vector<AssetEdit>& edits, std::int64_t now,
                           std::int64_t transferQuota) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        std::vector<std::pair<AssetFields, const AssetEdit*>> changed;
        for (const AssetEdit& edit : edits) {
            // Only a balanced edit needs the quantity it replaces.
            if (edit.funding != Funding::none) {
                // Must come before the update below, which overwrites the quantity that the
                // difference is taken from.
                auto stored = storedAsset(session, userId, edit.id);
                if (!stored) {
                    return false;
                }
                // The pointer refers into the caller's `edits`, which is not modified and outlives
                // this callback.
                changed.emplace_back(std::move(*stored), &edit);
            }
            auto& save = session.prepared<SaveEdit>();
            save.num = edit.num.exact();
            save.price = edit.price.exact();
            save.id = edit.id;
            save.userId = userId;
            // Also the ownership check for unbalanced edits, which skip the read above.
            if (session.change(save.statement) != 1) {
                return false;
            }
        }
        // Balanced once every row is written: the cash row itself may be one of the edits, and
        // its typed value must not overwrite what the other rows took from it.
        for (const auto& [before, edit] : changed) {
            // Follows what was saved: an otherItem counts at the typed price, anything else at its
            // stored price, as the typed one was not written.
            const Money price = before.itemType == otherItem ? edit->price : before.price;
            // The change is new minus old: going from 100 to 130 units at 2 passes on +30 at 2,
            // and going from 100 to 80 passes on -20.
            balance(session, userId, before, valueChange(before, edit->num - before.num, price, "调整数量："),
                    edit->funding, now, transferQuota);
        }
        transaction.commit();
        return true;
    });
}

// Deletes are rare, so their statements are prepared on each use.
bool AssetStore::remove(std::int64_t userId, const std::vector<std::int64_t>& assetIds, std::int64_t now,
                        Funded funded) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        std::vector<AssetFields> removed;
        for (const std::int64_t assetId : assetIds) {
            // Only a balanced delete needs what the asset was worth.
            if (funded.funding != Funding::none) {
                // Read before the delete, because afterwards quantity, price and currency are
                // gone. Without balancing, `removed` stays empty and the last loop does nothing.
                auto stored = storedAsset(session, userId, assetId);
                if (!stored) {
                    return false;
                }
                removed.push_back(std::move(*stored));
            }
            const long long id = assetId;
            const long long owner = userId;
            // Another user's asset keeps its links: the rollback below restores them.
            session.sql() << "DELETE FROM asset_tags WHERE asset_id = :a", soci::use(id);
            // Prepared as a named statement so that change() can report how many rows went; zero
            // means the asset is missing or not the user's, and the whole batch is given up.
            soci::statement remove = (session.sql().prepare << "DELETE FROM assets WHERE id = :a AND user_id = :u",
                                      soci::use(id), soci::use(owner));
            if (session.change(remove) != 1) {
                return false;
            }
        }
        // Waits until all the rows are deleted: if the batch includes a cash row, an amount booked
        // to it earlier would vanish with it.
        for (const AssetFields& asset : removed) {
            // The whole holding is passed on as a negative change, so removing 40 units at 3 gives
            // -40 at 3, the mirror image of what add() passes.
            balance(session, userId, asset, valueChange(asset, -asset.num, asset.price, "删除资产："), funded.funding,
                    now, funded.transferQuota);
        }
        transaction.commit();
        return true;
    });
}

/*
 * Fills a database with one large user for load tests, going through the stores rather than raw
 * SQL. The user comes first, then the accounts, whose ids are collected so that assets and
 * transfers can be dealt out over them in turn. A single seeded generator feeds every draw, so
 * adding or reordering one changes the rows after it.
 */
#include "heavy_user.h"

#include "domain/clock.h"
#include "store/account_store.h"
#include "store/asset_store.h"
#include "store/transfer_store.h"
#include "store/user_store.h"

#include <random>
#include <string>
#include <vector>

namespace {

const char* const currencies[] = {"CNY", "USD", "HKD"};

// A decimal text with up to three decimals, from 0.001 up to `whole`.
Money amount(std::mt19937_64& random, std::int64_t whole) {
    const std::int64_t thousandths = std::uniform_int_distribution<std::int64_t>(1, whole * 1000)(random);
    // Adding 1000 and dropping the leading 1 keeps the fraction's zeros: 12005 gives "12" and
    // "1005", hence "12.005".
    return *Money::parse(std::to_string(thousandths / 1000) + "." + std::to_string(1000 + thousandths % 1000).substr(1));
}

AssetFields assetFields(std::mt19937_64& random, std::int64_t accountId, int index) {
    AssetFields fields;
    fields.accountId = accountId;
    fields.num = amount(random, 10000) + Money::whole(1);
    fields.price = amount(random, 500);
    fields.financeData = "{}";
    // Indexes 0, 3, 6 and so on return early, leaving the code, secid and market fields unset.
    if (index % 3 == 0) {
        // Someone else's price: a deposit, or a debt now and then.
        fields.name = "其他" + std::to_string(index);
        fields.itemType = otherItem;
        fields.currency = currencies[random() % 3];
        fields.price = random() % 10 == 0 ? -fields.price : fields.price;
        return fields;
    }
    // One draw picks a whole row, so prefix, market and currency always agree.
    static const char* const markets[][3] = {{"1.", "CN", "CNY"}, {"116.", "HK", "HKD"}, {"105.", "US", "USD"}};
    const auto& market = markets[random() % 3];
    fields.sCode = std::to_string(600000 + index);
    fields.name = "证券" + fields.sCode;
    fields.itemType = financialItem;
    fields.secid = market[0] + fields.sCode;
    fields.market = market[1];
    fields.currency = market[2];
    return fields;
}

} // namespace

std::int64_t makeHeavyUser(Database& database, std::uint64_t seed, const HeavyShape& shape) {
    std::mt19937_64 random(seed);
    const std::int64_t now = Clock().now();
    // The remainder keeps the suffix at eight digits: seed 1 gives 13910000001.
    const std::int64_t userId = UserStore(database).findOrCreate("139" + std::to_string(10000000 + seed % 89999999), now).id;

    AccountStore accounts(database);
    std::vector<std::int64_t> accountIds;
    for (int i = 0; i < shape.accounts; ++i) {
        const AccountFields fields{"账户" + std::to_string(i + 1), amount(random, 100000), "2020-01-02",
                                   currencies[i % 3], ""};
        accountIds.push_back(accounts.add(userId, fields, now));
    }
    AssetStore assets(database);
    for (int i = 0; i < shape.assets; ++i) {
        // The modulo needs at least one account.
        assets.add(userId, assetFields(random, accountIds[i % shape.accounts], i), now);
    }
    TransferStore transfers(database);
    // Recorded over the past year, so that a snapshot's window holds some of them.
    constexpr std::int64_t year = 365 * 24 * 3600;
    for (int i = 0; i < shape.transfers; ++i) {
        TransferFields fields;
        fields.accountId = accountIds[i % shape.accounts];
        fields.changeType = random() % 3 == 0 ? 2 : 1;
        fields.amount = amount(random, 20000);
        fields.currency = currencies[random() % 3];
        fields.createTime = "2024-03-04";
        // Multiplying before dividing keeps the spacing even, in 64 bits: of 50,000 transfers,
        // number 0 lands a year ago, 25,000 half a year ago and the last 631 seconds ago.
        transfers.add(userId, fields, now - year + year * i / shape.transfers);
    }
    return userId;
}

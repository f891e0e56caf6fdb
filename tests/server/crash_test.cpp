// lanxi-server killed with SIGKILL, on both databases:
// - at random moments while several writers enter bookkeeping over HTTP: after each kill, every
//   write answered with code 200 is in the database as answered, the one write each writer had in
//   flight is there wholly or not at all, no row hangs on a row that is gone, and the restarted
//   server's totals are those of the rows;
// - in the middle of a price update and of the snapshots: nothing of either run is written, and
//   the next instance, once the leases expired, completes both.

#include "outside_sql.h"
#include "price_fetch_fixture.h"
#include "server_test_base.h"

#include "domain/clock.h"
#include "domain/money.h"
#include "store/database.h"
#include "store/user_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr int writerCount = 3;
constexpr int kills = 60;

struct AssetRow {
    std::int64_t id = 0;
    long long num = 0;
    long long price = 0;  // below 0 for a debt
    std::string tag;      // the name of its child of the writer's own root, or ""
};

struct AccountRows {
    std::int64_t id = 0;
    long long opening = 0;
    std::map<std::string, AssetRow> assets;                 // by name
    std::multiset<std::pair<int, long long>> transfers;  // change type, amount
    long long cash = 0;  // the cash the opening amount is, written with the account
};

// What one writer entered: its accounts (named "wN-…") with what hangs on them, and the children
// of its own root tag. Compared by names and values: ids of rows added by a write whose answer
// was lost are not known.
struct Book {
    std::map<std::string, AccountRows> accounts;
    std::map<std::string, std::int64_t> tags;

    json shown() const {
        json result = {{"accounts", json::object()}, {"tags", json::array()}};
        for (const auto& [name, account] : accounts) {
            json assets = json::object();
            for (const auto& [assetName, asset] : account.assets) {
                assets[assetName] = {asset.num, asset.price, asset.tag};
            }
            result["accounts"][name] = {{"opening", account.opening},
                                        {"cash", account.cash},
                                        {"assets", assets},
                                        {"transfers", json(account.transfers)}};
        }
        for (const auto& each : tags) {
            result["tags"].push_back(each.first);
        }
        return result;
    }
};

long long whole(const std::string& decimal) {
    std::size_t used = 0;
    const long long value = std::stoll(decimal, &used);
    if (used != decimal.size() && decimal.find_first_not_of('0', decimal.find('.') + 1) != std::string::npos) {
        throw std::runtime_error("not a whole number: " + decimal);
    }
    return value;
}

// The query's rows, every column read as text; `userId` is bound to its one placeholder, if any.
std::vector<std::vector<std::string>> rowsOf(Database& database, const std::string& sql,
                                             std::optional<long long> userId = std::nullopt) {
    return database.run([&](Session& session) {
        std::vector<std::vector<std::string>> rows;
        auto query = session.sql().prepare << sql;
        if (userId) {
            query, soci::use(*userId);
        }
        const soci::rowset<soci::row> found = query;
        for (const soci::row& row : found) {
            rows.emplace_back();
            for (std::size_t i = 0; i < row.size(); ++i) {
                rows.back().push_back(row.get<std::string>(i));
            }
        }
        return rows;
    });
}

long long countOf(Database& database, const std::string& sql) {
    return database.run([&](Session& session) {
        long long count = 0;
        session.sql() << sql, soci::into(count);
        return count;
    });
}

// The ids of the database's sessions other than the one asking.
std::set<long long> otherSessions(Database& database) {
    std::set<long long> ids;
    for (const auto& row : rowsOf(database, "SELECT CAST(pid AS TEXT) FROM pg_stat_activity WHERE datname ="
                                            " current_database() AND pid <> pg_backend_pid()")) {
        ids.insert(std::stoll(row[0]));
    }
    return ids;
}

// A PostgreSQL session of a killed server may still be finishing what it was sent, a COMMIT among
// them: what is stored is read once every session but `kept` (the test's own) has ended.
void awaitSessionsEnded(Database& database, const std::set<long long>& kept = {}) {
    if (database.dialect() != Dialect::postgresql) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto ended = [&] {
        const std::set<long long> others = otherSessions(database);
        return std::includes(kept.begin(), kept.end(), others.begin(), others.end());
    };
    while (!ended()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the killed server's sessions do not end";
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// One writer's stream of writes. Each write is chosen from its book; what the book becomes once
// the write is done is known before it is sent, so that after a kill the database can be held to
// "before or after" the write in flight.
class Writer {
public:
    Writer(int number, std::int64_t root, unsigned seed)
        : prefix_("w" + std::to_string(number) + "-"), root_(root), random_(seed) {}

    // Writes until a request fails (the server died) or is refused; false when one was refused.
    bool writeUntilKilled(std::uint16_t port, const std::string& token) {
        ApiClient api(port);
        api.setToken(token);
        for (;;) {
            Write write = next();
            inFlight_ = book_;
            write.apply(*inFlight_, 0);
            json reply;
            try {
                reply = api.post(write.path, write.body);
            } catch (const std::runtime_error&) {
                return true;  // killed: inFlight_ is the book if it landed
            }
            inFlight_.reset();
            if (reply.at("code") != 200) {
                refusal_ = write.path + " " + write.body.dump() + " -> " + reply.dump();
                return false;
            }
            const auto data = reply.find("data");
            const bool withId = data != reply.end() && data->is_object() && data->contains("id");
            write.apply(book_, withId ? data->at("id").get<std::int64_t>() : 0);
            ++answered_;
        }
    }

    // Holds the database's rows of this writer to the book before or after its write in flight,
    // then takes them as the book (with the ids of what that write added).
    void check(const Book& stored) {
        const json now = stored.shown();
        const bool before = now == book_.shown();
        const bool after = inFlight_ && now == inFlight_->shown();
        if (!before && !after) {
            ADD_FAILURE() << prefix_ << " stored:\n"
                          << now.dump() << "\nanswered:\n"
                          << book_.shown().dump() << "\nwith the write in flight:\n"
                          << (inFlight_ ? inFlight_->shown().dump() : "none");
        } else if (inFlight_) {
            ++(after ? inFlightLanded_ : inFlightUndone_);
        }
        book_ = stored;
        inFlight_.reset();
    }

    const std::string& prefix() const { return prefix_; }
    std::int64_t root() const { return root_; }
    const std::string& refusal() const { return refusal_; }
    int answered() const { return answered_; }
    int inFlightLanded() const { return inFlightLanded_; }
    int inFlightUndone() const { return inFlightUndone_; }

private:
    struct Write {
        std::string path;
        json body;
        std::function<void(Book&, std::int64_t)> apply;  // the id the answer gave, or 0
    };

    long long between(long long low, long long high) { return std::uniform_int_distribution<long long>(low, high)(random_); }

    template <typename Map>
    auto& pick(Map& map) {
        return std::next(map.begin(), between(0, static_cast<long long>(map.size()) - 1))->second;
    }

    std::string fresh(const char* kind) { return prefix_ + kind + std::to_string(++named_); }

    Write next() {
        auto& accounts = book_.accounts;
        const long long roll = between(0, 99);
        if (accounts.size() < 2 || (roll >= 94 && accounts.size() < 5)) {
            return addAccount();
        }
        AccountRows& account = pick(accounts);
        if (roll < 25 || account.assets.empty()) {
            return account.assets.size() < 8 ? addAsset(account) : saveAll(account);
        }
        if (roll < 40) {
            return saveAll(account);
        }
        if (roll < 55) {
            return transfer(account);
        }
        if (book_.tags.empty() || (roll < 62 && book_.tags.size() < 3)) {
            return addTag();
        }
        if (roll < 80) {
            return moveTags(account);
        }
        if (roll < 86) {
            return removeTag();
        }
        return removeAccount(account);
    }

    const std::pair<const std::string, std::int64_t>& anyTag() {
        return *std::next(book_.tags.begin(), between(0, static_cast<long long>(book_.tags.size()) - 1));
    }

    Write addAccount() {
        const std::string name = fresh("a");
        const long long opening = between(0, 5000);
        return {"/jizhang/accounts/add",
                {{"name", name},
                 {"init_amount", std::to_string(opening)},
                 {"init_amount_date", "2024-01-02"},
                 {"init_currency", "CNY"},
                 {"mark", ""}},
                [=](Book& book, std::int64_t id) { book.accounts[name] = AccountRows{id, opening, {}, {}, opening}; }};
    }

    Write removeAccount(const AccountRows& account) {
        const std::int64_t id = account.id;
        return {"/jizhang/accounts/del", json::array({id}), [=](Book& book, std::int64_t) {
                    std::erase_if(book.accounts, [&](const auto& each) { return each.second.id == id; });
                }};
    }

    Write addAsset(const AccountRows& account) {
        const std::string name = fresh("s");
        const long long num = between(1, 9);
        const long long price = between(0, 9) == 0 ? -between(1, 50) : between(1, 500);
        std::string tag;
        json tagIds = json::array();
        if (!book_.tags.empty() && between(0, 1) == 1) {
            const auto& chosen = anyTag();
            tag = chosen.first;
            tagIds.push_back(chosen.second);
        }
        const std::int64_t accountId = account.id;
        return {"/jizhang/assets/add",
                {{"account_id", std::to_string(accountId)},
                 {"s_code", "-"},
                 {"name", name},
                 {"num", std::to_string(num)},
                 {"item_type", 0},
                 {"currency", "CNY"},
                 {"price", std::to_string(price)},
                 {"finance_data", json::object()},
                 {"tag_ids", tagIds}},
                [=](Book& book, std::int64_t id) {
                    accountById(book, accountId).assets[name] = AssetRow{id, num, price, tag};
                }};
    }

    // Every asset of the account with a new quantity and price, in one request.
    Write saveAll(const AccountRows& account) {
        json rows = json::array();
        std::map<std::string, std::pair<long long, long long>> changed;
        for (const auto& [name, asset] : account.assets) {
            const long long num = between(1, 9);
            const long long price = asset.price < 0 ? -between(1, 50) : between(1, 500);
            rows.push_back({{"id", asset.id}, {"num", std::to_string(num)}, {"price", std::to_string(price)}});
            changed[name] = {num, price};
        }
        const std::int64_t accountId = account.id;
        return {"/jizhang/assets/save_all/" + std::to_string(accountId), rows, [=](Book& book, std::int64_t) {
                    for (auto& [name, asset] : accountById(book, accountId).assets) {
                        std::tie(asset.num, asset.price) = changed.at(name);
                    }
                }};
    }

    Write transfer(const AccountRows& account) {
        const int changeType = static_cast<int>(between(1, 2));
        const long long amount = between(1, 900);
        const std::int64_t accountId = account.id;
        return {"/jizhang/transfer/add",
                {{"account_id", std::to_string(accountId)},
                 {"change_type", changeType},
                 {"amount", std::to_string(amount)},
                 {"currency", "CNY"},
                 {"create_time", "2024-03-04"},
                 {"mark", ""}},
                [=](Book& book, std::int64_t) { accountById(book, accountId).transfers.insert({changeType, amount}); }};
    }

    // Tag names are short (six characters at most) and need no prefix: the writer's tags are
    // the children of its own root.
    Write addTag() {
        const std::string name = "t" + std::to_string(++named_);
        return {"/jizhang/tags/add", {{"name", name}, {"parent_id", root_}},
                [=](Book& book, std::int64_t id) { book.tags[name] = id; }};
    }

    // Deleting a tag takes its links along.
    Write removeTag() {
        const auto& [name, id] = anyTag();
        return {"/jizhang/tags/del/" + std::to_string(id), json::object(), [=, name = name](Book& book, std::int64_t) {
                    book.tags.erase(name);
                    for (auto& [accountName, account] : book.accounts) {
                        for (auto& [assetName, asset] : account.assets) {
                            asset.tag = asset.tag == name ? "" : asset.tag;
                        }
                    }
                }};
    }

    // Some of the account's assets go to one child of the writer's root, leaving the one they had.
    Write moveTags(const AccountRows& account) {
        const auto& [tag, tagId] = anyTag();
        json assetIds = json::array();
        std::set<std::string> moved;
        for (const auto& [name, asset] : account.assets) {
            if (moved.empty() || between(0, 1) == 1) {
                assetIds.push_back(asset.id);
                moved.insert(name);
            }
        }
        const std::int64_t accountId = account.id;
        return {"/jizhang/assets/add_tags",
                {{"account_id", std::to_string(accountId)}, {"asset_ids", assetIds}, {"tag_ids", json::array({tagId})}},
                [=, tag = tag](Book& book, std::int64_t) {
                    for (const std::string& name : moved) {
                        accountById(book, accountId).assets.at(name).tag = tag;
                    }
                }};
    }

    static AccountRows& accountById(Book& book, std::int64_t id) {
        for (auto& [name, account] : book.accounts) {
            if (account.id == id) {
                return account;
            }
        }
        throw std::logic_error("no account " + std::to_string(id));
    }

    std::string prefix_;
    std::int64_t root_;
    std::mt19937 random_;
    int named_ = 0;
    Book book_;
    std::optional<Book> inFlight_;
    std::string refusal_;
    int answered_ = 0;
    int inFlightLanded_ = 0;
    int inFlightUndone_ = 0;
};

class CrashTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        token_ = login("13700000011").at("access_token");
        userId_ = api().get("/usercenter/profile").at("data").at("id").get<long long>();
        database_ = std::make_unique<Database>(server().databaseUrl(), 1);
    }

    // Every writer's rows as the database holds them, by the writers' name prefixes.
    std::map<std::string, Book> storedBooks(const std::vector<std::unique_ptr<Writer>>& writers) {
        std::map<std::string, Book> books;
        std::map<std::int64_t, std::string> tagNames;
        std::map<std::int64_t, Book*> tagOwners;
        for (const auto& row : rowsOf(*database_, "SELECT CAST(id AS TEXT), name, CAST(parent_id AS TEXT) FROM tags"
                                                  " WHERE user_id = :u", userId_)) {
            tagNames[std::stoll(row[0])] = row[1];
            for (const auto& writer : writers) {
                if (std::stoll(row[2]) == writer->root()) {
                    books[writer->prefix()].tags[row[1]] = std::stoll(row[0]);
                }
            }
        }
        std::map<std::int64_t, AccountRows*> accounts;
        for (const auto& row : rowsOf(*database_, "SELECT CAST(id AS TEXT), name, init_amount FROM accounts"
                                                  " WHERE user_id = :u", userId_)) {
            AccountRows& account = books[row[1].substr(0, row[1].find('-') + 1)].accounts[row[1]];
            account = AccountRows{std::stoll(row[0]), whole(row[2]), {}, {}};
            accounts[account.id] = &account;
        }
        std::map<std::int64_t, AssetRow*> assets;
        for (const auto& row : rowsOf(*database_, "SELECT CAST(id AS TEXT), CAST(account_id AS TEXT), name, num, price"
                                                  " FROM assets WHERE user_id = :u", userId_)) {
            if (row[2] == "现金") {
                accounts.at(std::stoll(row[1]))->cash = whole(row[3]) * whole(row[4]);
                continue;
            }
            AssetRow& asset = accounts.at(std::stoll(row[1]))->assets[row[2]];
            asset = AssetRow{std::stoll(row[0]), whole(row[3]), whole(row[4]), ""};
            assets[asset.id] = &asset;
        }
        for (const auto& row : rowsOf(*database_, "SELECT CAST(asset_id AS TEXT), CAST(tag_id AS TEXT) FROM asset_tags"
                                                  " WHERE user_id = :u ORDER BY tag_id", userId_)) {
            std::string& tag = assets.at(std::stoll(row[0]))->tag;
            tag += (tag.empty() ? "" : "+") + tagNames.at(std::stoll(row[1]));
        }
        for (const auto& row : rowsOf(*database_, "SELECT CAST(account_id AS TEXT), CAST(change_type AS TEXT), amount"
                                                  " FROM transfers WHERE user_id = :u", userId_)) {
            accounts.at(std::stoll(row[0]))->transfers.insert({std::stoi(row[1]), whole(row[2])});
        }
        return books;
    }

    // Rows that hang on a row that is gone, in the whole database.
    void expectNothingHalfApplied() {
        const char* orphans[] = {
            "SELECT COUNT(*) FROM assets WHERE account_id NOT IN (SELECT id FROM accounts)",
            "SELECT COUNT(*) FROM transfers WHERE account_id NOT IN (SELECT id FROM accounts)",
            "SELECT COUNT(*) FROM account_snapshots WHERE account_id NOT IN (SELECT id FROM accounts)",
            "SELECT COUNT(*) FROM asset_tags WHERE tag_id NOT IN (SELECT id FROM tags)"
            " OR asset_id NOT IN (SELECT id FROM assets)",
            "SELECT COUNT(*) FROM tags WHERE parent_id <> 0 AND parent_id NOT IN (SELECT id FROM tags)",
        };
        for (const char* sql : orphans) {
            EXPECT_EQ(countOf(*database_, sql), 0) << sql;
        }
    }

    // The restarted server's figures of each account against a sum over its rows, all in yuan.
    void expectTotalsOfTheRows(const std::map<std::string, Book>& books) {
        const auto cents = [](long long yuan) { return std::to_string(yuan) + ".00"; };
        for (const auto& [prefix, book] : books) {
            for (const auto& [name, account] : book.accounts) {
                long long owned = 0;
                long long owed = 0;
                (account.cash > 0 ? owned : owed) += account.cash;
                for (const auto& [assetName, asset] : account.assets) {
                    (asset.price > 0 ? owned : owed) += asset.num * asset.price;
                }
                long long invested = account.opening;
                for (const auto& [changeType, amount] : account.transfers) {
                    invested += changeType == 1 ? amount : -amount;
                }
                const json figures = api().get("/jizhang/accounts/get/" + std::to_string(account.id)).at("data");
                EXPECT_EQ(figures.at("total"), cents(owned)) << name;
                EXPECT_EQ(figures.at("zfz"), cents(-owed)) << name;
                EXPECT_EQ(figures.at("jzc"), cents(owned + owed)) << name;
                EXPECT_EQ(figures.at("shouyi").at("shouyi"), cents(owned + owed - invested)) << name;
            }
        }
    }

    std::string token_;
    long long userId_ = 0;
    std::unique_ptr<Database> database_;
};

TEST_P(CrashTest, KillsMidWriteLoseNoAnsweredWriteAndHalfApplyNone) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<Writer>> writers;
    for (int number = 1; number <= writerCount; ++number) {
        const json root = api().post("/jizhang/tags/add", {{"name", "w" + std::to_string(number)}, {"parent_id", 0}});
        ASSERT_CODE(root, 200);
        writers.push_back(std::make_unique<Writer>(number, root.at("data").at("id").get<std::int64_t>(), random()));
    }
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        std::vector<char> unrefused(writers.size());
        {
            std::vector<std::jthread> running;
            for (std::size_t i = 0; i < writers.size(); ++i) {
                running.emplace_back([&, i] { unrefused[i] = writers[i]->writeUntilKilled(server().port(), token_); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(5, 250)(random)));
            server().process().stop(SIGKILL);
        }
        for (std::size_t i = 0; i < writers.size(); ++i) {
            ASSERT_TRUE(unrefused[i]) << writers[i]->refusal();
        }
        awaitSessionsEnded(*database_);
        const auto books = storedBooks(writers);
        for (const auto& writer : writers) {
            writer->check(books.contains(writer->prefix()) ? books.at(writer->prefix()) : Book{});
        }
        expectNothingHalfApplied();
        restartWithClockOffset(0s);
        expectTotalsOfTheRows(books);
        if (HasFailure()) {
            break;
        }
    }
    int answered = 0;
    int landed = 0;
    int undone = 0;
    for (const auto& writer : writers) {
        answered += writer->answered();
        landed += writer->inFlightLanded();
        undone += writer->inFlightUndone();
    }
    std::cout << kills << " kills on " << GetParam() << ": " << answered << " writes answered; of the writes in flight"
              << " at a kill, " << landed << " were there whole and " << undone << " not at all\n";
}

LANXI_ON_BOTH_DATABASES(CrashTest);

constexpr const char* quotePath = "/api/qt/ulist.np/get";
// Three quote batches of A shares, 1.600000 to 1.600249, held by the first two accounts in turn.
constexpr int heldSecurities = 250;
// Enough accounts that the snapshots take a while.
constexpr int accountCount = 4000;

class KilledJobTest : public PriceFetchTest {
protected:
    void SetUp() override {
        PriceFetchTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        database_ = openDatabase();
        userId_ = UserStore(*database_).findOrCreate("13700000001", Clock().now()).id;
        const std::string user = std::to_string(userId_);
        const auto numbers = [](int count) {
            return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(count - 1) + ") ";
        };
        executeOutside(databaseUrl(), numbers(accountCount) +
                                          "INSERT INTO accounts (user_id, name, init_amount, init_amount_date,"
                                          " init_currency, mark, created_at) SELECT " +
                                          user + ", 'a' || CAST(i AS TEXT), '100', '2024-01-02', 'CNY', '', 0 FROM n");
        executeOutside(databaseUrl(), numbers(heldSecurities) +
                                          "INSERT INTO assets (user_id, account_id, name, s_code, num, price, item_type,"
                                          " currency, secid, market, finance_data, created_at) SELECT " +
                                          user + ", (SELECT MIN(id) FROM accounts) + i % 2, 'x', CAST(600000 + i AS TEXT),"
                                          " '100', '1', 1, 'CNY', '1.' || CAST(600000 + i AS TEXT), 'CN',"
                                          " '{\"Classify\":\"AStock\"}', 0 FROM n");
    }

    long long count(const std::string& sql) { return countOf(*database_, sql); }

    std::vector<std::string> prices() {
        std::vector<std::string> result;
        for (const auto& row : rowsOf(*database_, "SELECT price FROM assets WHERE user_id = :u", userId_)) {
            result.push_back(row[0]);
        }
        return result;
    }

    // Every stored total against the sum of its account's assets at their stored prices; how many
    // accounts have one.
    long long expectStoredTotalsOfTheRows() {
        std::map<std::string, Money> worth;
        for (const auto& row : rowsOf(*database_, "SELECT CAST(account_id AS TEXT), num, price FROM assets"
                                                  " WHERE user_id = :u", userId_)) {
            worth[row[0]] = worth[row[0]] + *Money::parse(row[1]) * *Money::parse(row[2]);
        }
        long long stored = 0;
        for (const auto& row : rowsOf(*database_, "SELECT CAST(id AS TEXT), total_net_assets FROM accounts"
                                                  " WHERE user_id = :u AND total_at > 0", userId_)) {
            EXPECT_EQ(row[1], worth[row[0]].rounded(2).exact()) << "account " << row[0];
            ++stored;
        }
        return stored;
    }

    // Waits until the job has `runCount` runs and the latest has ended, and returns that one.
    JobRunRecord awaitEnd(const std::string& name, std::size_t runCount) {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto done = runs(name);
            if (done.size() == runCount && done.front().endedAt > 0) {
                return done.front();
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << name << " did not end";
        return {};
    }

    long long userId_ = 0;
    std::unique_ptr<Database> database_;
};

TEST_P(KilledJobTest, ARunKilledMidwayWritesNothingAndTheNextRunWritesItAll) {
    // The first two quote requests answer at once, the next two are held: the price run's second or
    // third batch, whichever request the exchange rates' job took among the first.
    for (const json& fault : {json{{"kind", "slow"}, {"ms", 1}, {"count", 2}},
                              json{{"kind", "slow"}, {"ms", 60000}, {"count", 2}}}) {
        json spoiling = fault;
        spoiling["path"] = quotePath;
        ASSERT_EQ(simulator().post("/_sim/faults", spoiling.dump()).status, 200);
    }
    const auto quoteRequests = [&] {
        const json log = json::parse(simulator().get("/_sim/requests").body);
        return std::count_if(log.at("requests").begin(), log.at("requests").end(), [](const json& request) {
            return request.at("target").get<std::string>().starts_with(quotePath);
        });
    };
    const std::set<long long> ownSessions = database_->dialect() == Dialect::postgresql ? otherSessions(*database_)
                                                                                        : std::set<long long>{};
    {
        const auto killed = startServer();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while ((quoteRequests() < 3 ||
                killed->standardError().find("job account-snapshots: run ") == std::string::npos) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        killed->stop(SIGKILL);
    }
    awaitSessionsEnded(*database_, ownSessions);
    for (const char* name : {"china-prices", "account-snapshots"}) {
        ASSERT_EQ(runs(name).size(), 1u) << name;
        ASSERT_EQ(runs(name).front().result, "running") << name << " ended before the kill";
    }
    for (const std::string& price : prices()) {
        ASSERT_EQ(price, "1");
    }
    const long long snapshots = count("SELECT COUNT(*) FROM account_snapshots");
    EXPECT_TRUE(snapshots == 0 || snapshots == accountCount) << snapshots;
    // The totals job of its own may have run before the kill, on the prices as they were.
    const long long totals = expectStoredTotalsOfTheRows();
    EXPECT_TRUE(totals == 0 || totals == accountCount) << totals;

    ASSERT_EQ(simulator().request("DELETE", "/_sim/faults", "", {}).status, 200);
    const auto next = startServer({"--dev-clock-offset", "61"});
    for (const char* name : {"china-prices", "account-snapshots"}) {
        const JobRunRecord run = awaitEnd(name, 2);
        EXPECT_EQ(run.result, "ok") << name << ": " << run.error;
        EXPECT_EQ(runs(name).back().result, "abandoned") << name;
    }
    EXPECT_EQ(runs("china-prices").front().items, heldSecurities);
    for (const std::string& price : prices()) {
        EXPECT_NE(price, "1");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_snapshots"), accountCount);
    EXPECT_EQ(expectStoredTotalsOfTheRows(), accountCount);
}

INSTANTIATE_TEST_SUITE_P(Db, KilledJobTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

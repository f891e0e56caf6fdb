// Who may not reach a user's data, route by route. The route table comes from the server's own
// Backend; the matrix below says, for every route in it, who may call it and how to build a
// request to it. Every route that needs a login is called without a token, with an expired one,
// with one its login ended by logout, and, for every id it takes, with another user's live token
// against this user's id while its other ids are that user's own. Each answer refuses (401, or 404
// without a trace of the owner's data; staff routes 403 to a user who is not staff), and no table
// changes: the whole database is compared after each request.

#include "server_test_base.h"

#include "backend.h"
#include "options/server_options.h"
#include "store/migrations.h"

#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

namespace {

using nlohmann::json;

// Checks the access rules of each registered route against a table written by hand, then tries the
// routes that need a login as callers who must be refused. One test compares the table with the
// router's own list in both directions, so that a route cannot be added or dropped unnoticed. The
// other runs against a live server filled with two users' data: it fills a row's placeholders with
// ids, sends the request, and checks the refusal and a full dump of the database. The dump is read
// over a separate connection, and the scheduler must be idle before the first one is taken, or its
// work would look like a change made by a request.
enum class Access { open, login, staff };

// A request to a route, under the API prefix ("/api"). Ids are the placeholders {acc}, {asset},
// {root} (a top-level tag of the user's own), {tag} (a tag under it) and {transfer}, in the path
// or the body; the ids a route takes are the placeholders its request holds.
struct MatrixRow {
    std::string method;
    std::string pattern;  // as the router has it
    Access access;
    // Empty path and body mark an open route, which is listed but not tried; the defaults let
    // those rows leave them out.
    std::string path = {};
    std::string body = {};
};

// Shared by the add and the update route, which take the same fields.
const std::string accountForm =
    R"({"name": "改名", "init_amount": "1", "init_amount_date": "2024-01-02", "init_currency": "CNY", "mark": ""})";

// Built on the first call and kept until the program ends, so the pointers rowFor hands out stay
// valid.
const std::vector<MatrixRow>& matrix() {
    // Placeholders are replaced as plain text, so the quotes in a body decide how an id is sent:
    // "{acc}" in quotes becomes a JSON string, a bare {tag} a number. The other braces of the JSON
    // are left alone, because only the exact placeholder names are searched for.
    static const std::vector<MatrixRow> rows{
        // Reached without a login: logging in, its codes, public content and plain files.
        {"POST", "/api/auth/web/login", Access::open},
        {"POST", "/api/auth/login", Access::open},
        {"POST", "/api/auth/token/refresh", Access::open},
        {"GET", "/api/health", Access::open},
        {"POST", "/api/system/sms/send", Access::open},
        {"GET", "/api/system/settings/:key", Access::open},
        {"GET", "/api/system/notice/query", Access::open},
        {"GET", "/media/:name", Access::open},
        {"POST", "/api/touzi/zhishu/query", Access::open},
        {"GET", "/api/touzi/zhishu/get/:code/:provider", Access::open},
        {"GET", "/api/touzi/zhishu/get_shouyili/:bdid", Access::open},
        {"GET", "/api/touzi/zhishu/simple_list", Access::open},
        {"POST", "/api/touzi/zhishu/get_shouyili_list", Access::open},
        {"POST", "/api/touzi/zuhe/huice", Access::open},
        {"POST", "/api/touzi/celue/query", Access::open},
        {"GET", "/api/touzi/celue/get/:id", Access::open},

        {"POST", "/api/auth/logout", Access::login, "/auth/logout", "{}"},
        {"GET", "/api/usercenter/profile", Access::login, "/usercenter/profile"},
        {"GET", "/api/usercenter/verify_owner", Access::login, "/usercenter/verify_owner"},
        {"POST", "/api/usercenter/verify_owner", Access::login, "/usercenter/verify_owner", R"({"code": "123456"})"},
        {"POST", "/api/usercenter/update/info", Access::login, "/usercenter/update/info", R"({"nickname": "改名"})"},
        {"POST", "/api/usercenter/reset/password", Access::login, "/usercenter/reset/password",
         R"({"password": "Lanxi2024pw", "password_two": "Lanxi2024pw"})"},
        {"POST", "/api/usercenter/update/mobile", Access::login, "/usercenter/update/mobile",
         R"({"mobile": "13700000099", "code": "123456"})"},
        {"POST", "/api/usercenter/update/avatar", Access::login, "/usercenter/update/avatar", "{}"},

        {"GET", "/api/jizhang/accounts", Access::login, "/jizhang/accounts"},
        {"POST", "/api/jizhang/accounts/add", Access::login, "/jizhang/accounts/add", accountForm},
        {"POST", "/api/jizhang/accounts/update/:id", Access::login, "/jizhang/accounts/update/{acc}", accountForm},
        {"POST", "/api/jizhang/accounts/del", Access::login, "/jizhang/accounts/del", "[{acc}]"},
        {"GET", "/api/jizhang/accounts/get/:ids", Access::login, "/jizhang/accounts/get/{acc}?currency=CNY"},

        {"POST", "/api/jizhang/assets/add", Access::login, "/jizhang/assets/add",
         R"({"account_id": "{acc}", "s_code": "-", "name": "新资产", "num": "1", "item_type": 0, "currency": "CNY",
             "price": "1", "finance_data": {}, "tag_ids": [{tag}]})"},
        {"GET", "/api/jizhang/assets/bytag/:acc/:tag", Access::login, "/jizhang/assets/bytag/{acc}/{tag}"},
        {"GET", "/api/jizhang/assets/notag/:acc", Access::login, "/jizhang/assets/notag/{acc}"},
        {"POST", "/api/jizhang/assets/save_all/:acc", Access::login, "/jizhang/assets/save_all/{acc}",
         R"([{"id": {asset}, "num": "2", "price": "1"}])"},
        {"POST", "/api/jizhang/assets/del/:acc", Access::login, "/jizhang/assets/del/{acc}", "[{asset}]"},
        {"GET", "/api/jizhang/assets/all_secids/:ids", Access::login, "/jizhang/assets/all_secids/{acc}"},
        {"POST", "/api/jizhang/assets/update_all_price/:ids", Access::login, "/jizhang/assets/update_all_price/{acc}",
         R"([{"secid": "1.600028", "price": "99"}])"},
        {"GET", "/api/jizhang/assets/get_tags/:id", Access::login, "/jizhang/assets/get_tags/{asset}"},
        {"POST", "/api/jizhang/assets/add_tags", Access::login, "/jizhang/assets/add_tags",
         R"({"account_id": "{acc}", "asset_ids": [{asset}], "tag_ids": [{tag}]})"},
        {"POST", "/api/jizhang/assets/remove_tag/:acc/:asset/:tag", Access::login,
         "/jizhang/assets/remove_tag/{acc}/{asset}/{tag}", "[{asset}]"},
        {"GET", "/api/jizhang/assets/tag_group/:acc/:root", Access::login, "/jizhang/assets/tag_group/{acc}/{root}"},
        {"GET", "/api/jizhang/assets/list/:acc/:root/:child", Access::login,
         "/jizhang/assets/list/{acc}/{root}/{tag}"},
        {"GET", "/api/jizhang/assets/all_fiance_assets", Access::login, "/jizhang/assets/all_fiance_assets"},

        {"POST", "/api/jizhang/transfer/add", Access::login, "/jizhang/transfer/add",
         R"({"account_id": "{acc}", "change_type": 1, "amount": "1", "currency": "CNY", "create_time": "2024-01-02",
             "mark": ""})"},
        {"POST", "/api/jizhang/transfer/query", Access::login, "/jizhang/transfer/query",
         R"({"account_id": "{acc}", "last_id": 0})"},
        {"POST", "/api/jizhang/transfer/del", Access::login, "/jizhang/transfer/del", "[{transfer}]"},

        {"GET", "/api/jizhang/tags/tree", Access::login, "/jizhang/tags/tree"},
        {"GET", "/api/jizhang/tags/root", Access::login, "/jizhang/tags/root"},
        {"GET", "/api/jizhang/tags/child/:id", Access::login, "/jizhang/tags/child/{root}"},
        {"POST", "/api/jizhang/tags/add", Access::login, "/jizhang/tags/add", R"({"name": "挂靠", "parent_id": {root}})"},
        {"POST", "/api/jizhang/tags/update/:id", Access::login, "/jizhang/tags/update/{tag}", R"({"name": "改名"})"},
        {"POST", "/api/jizhang/tags/del/:id", Access::login, "/jizhang/tags/del/{tag}", "{}"},
        {"POST", "/api/jizhang/tags/batch_update/orders", Access::login, "/jizhang/tags/batch_update/orders",
         R"([{"id": {root}, "order_no": 1}])"},

        {"GET", "/api/jizhang/performance/get_baselist", Access::login, "/jizhang/performance/get_baselist"},
        {"POST", "/api/jizhang/performance/chart", Access::login, "/jizhang/performance/chart",
         R"({"begin_date": null, "end_date": null, "base_bdids": [], "account_ids": ["{acc}"], "rate_type": "twr"})"},

        {"POST", "/api/manage/dashbord", Access::staff, "/manage/dashbord", "{}"},
        {"POST", "/api/manage/currency/update", Access::staff, "/manage/currency/update", "{}"},
        {"POST", "/api/manage/assets/update_china_price", Access::staff, "/manage/assets/update_china_price", "{}"},
        {"POST", "/api/manage/assets/update_usa_price", Access::staff, "/manage/assets/update_usa_price", "{}"},
        {"POST", "/api/manage/account/update_total", Access::staff, "/manage/account/update_total", "{}"},
        {"POST", "/api/manage/account/add_shouyi_data", Access::staff, "/manage/account/add_shouyi_data", "{}"},
    };
    return rows;
}

// A new placeholder must be added here and in enterData. Without an entry here idsTaken would not
// report it, and no request would try the owner's id in its place; without an id from enterData it
// would be sent unfilled.
const std::vector<std::string> placeholders{"{acc}", "{asset}", "{root}", "{tag}", "{transfer}"};
using Ids = std::map<std::string, std::string>;  // placeholder → id

// Looks in path and body together and names each placeholder once, however often it occurs. The
// row for assets/add gives {acc} and {tag}, both from its body; tags/tree gives none, so no
// request with another user's token is made for it.
std::vector<std::string> idsTaken(const MatrixRow& row) {
    std::vector<std::string> taken;
    for (const std::string& placeholder : placeholders) {
        if ((row.path + row.body).find(placeholder) != std::string::npos) {
            taken.push_back(placeholder);
        }
    }
    return taken;
}

std::string filled(std::string text, const Ids& ids) {
    for (const auto& [placeholder, id] : ids) {
        // The search resumes where the id was put in. This ends because ids are decimal digits and
        // cannot contain a placeholder themselves.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
            text.replace(at, placeholder.size(), id);
        }
    }
    return text;
}

// Staff is asked first, so a route that sets both options counts as a staff route.
Access accessOf(const RouteOptions& options) {
    return options.needsStaff ? Access::staff : options.needsLogin ? Access::login : Access::open;
}

std::string key(const std::string& method, const std::string& pattern) {
    return method + ' ' + pattern;
}

// The leading slash yields an empty first part: "/api/health" gives "", "api" and "health". Both
// sides of a comparison are split the same way, so the empty part does no harm.
std::vector<std::string> segments(std::string_view path) {
    std::vector<std::string> parts;
    std::istringstream in{std::string(path)};
    for (std::string part; std::getline(in, part, '/');) {
        parts.push_back(part);
    }
    return parts;
}

// A row's request reaches its own route: fixed segments equal, a placeholder where the pattern
// takes a parameter.
bool requestFitsPattern(const MatrixRow& row) {
    // Row paths leave out the API prefix, which the router's patterns include. The query is cut
    // off because a pattern has none; without a '?' find gives npos and substr keeps the whole
    // path.
    const std::string path = "/api" + row.path.substr(0, row.path.find('?'));
    const auto sent = segments(path);
    const auto wanted = segments(row.pattern);
    if (sent.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool parameter = wanted[i].starts_with(':');
        const bool placeholder = sent[i].starts_with('{') && sent[i].ends_with('}');
        // A parameter must meet a placeholder and a fixed segment must meet its equal: ":acc"
        // accepts "{acc}" but not "12", and "tags" accepts only "tags". The names are not
        // compared, so ":ids" accepts "{acc}" too.
        if (parameter != placeholder || (!parameter && sent[i] != wanted[i])) {
            return false;
        }
    }
    return true;
}

// The route table of a Backend built from the options and registration code the server runs
// with, on a database of its own.
const std::vector<RouteEntry>& serverRoutes() {
    // Runs once, on the first call. The list is returned by value, so it outlives the Backend, the
    // database and the temporary directory, which are gone when the lambda ends.
    static const std::vector<RouteEntry> routes = [] {
        // sodium_init gives 1 when the library is already initialised, so only a negative result
        // is a failure.
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
        // Declared first so that it is destroyed last, after the Backend and the database that use
        // files in it.
        const TempDir root("lanxi-routes-");
        const std::string dataDir = (root.path() / "data").string();
        const std::string database = "sqlite:" + (root.path() / "routes.db").string();
        std::filesystem::create_directories(dataDir);
        // The array holds pointers into dataDir and database, so both strings must live until the
        // options are parsed. The first entry stands in the place of the program name.
        const std::vector<const char*> argv{"lanxi-server", "--dev", "--data-dir", dataDir.c_str(), "--db",
                                            database.c_str()};
        const OptionsOutcome parsed = parseServerOptions(static_cast<int>(argv.size()), argv.data());
        if (!parsed.options) {
            throw std::runtime_error("the server's options were refused");
        }
        Database store(parsed.options->database, 1);
        // The tables are created before the Backend is built on the store.
        migrate(store);
        const Backend backend(*parsed.options, store);
        return backend.router().routes();
    }();
    return routes;
}

// Method and pattern must both match, since one pattern can serve two methods: verify_owner has a
// GET and a POST row. Gives nullptr for a route the matrix lacks, which callers must check.
const MatrixRow* rowFor(const RouteEntry& route) {
    const auto& rows = matrix();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const MatrixRow& row) {
        return row.method == route.method && row.pattern == route.pattern;
    });
    return found == rows.end() ? nullptr : &*found;
}

TEST(AccessMatrixTest, KnowsEveryRouteOfTheServerAndNoOther) {
    const std::vector<RouteEntry>& routes = serverRoutes();
    // An empty list would let the loop over the routes pass without checking anything.
    ASSERT_FALSE(routes.empty());
    std::set<std::string> registered;
    for (const RouteEntry& route : routes) {
        registered.insert(key(route.method, route.pattern));
        const MatrixRow* row = rowFor(route);
        if (row == nullptr) {
            ADD_FAILURE() << "a route the access matrix does not know: " << key(route.method, route.pattern);
            // Goes on after a failure, so one run names all the unknown routes.
            continue;
        }
        EXPECT_EQ(row->access, accessOf(route.options))
            << key(route.method, route.pattern) << ": the router's login and staff options differ from the matrix";
    }
    // The other direction: a row whose route is gone would otherwise stay unnoticed, because the
    // server test walks the router's list and not the matrix.
    for (const MatrixRow& row : matrix()) {
        EXPECT_TRUE(registered.contains(key(row.method, row.pattern)))
            << "a matrix row the router no longer has: " << key(row.method, row.pattern);
        if (row.access != Access::open) {
            // A mistyped path could be refused for the wrong reason, such as a 404 for an unknown
            // address, and the server test would take it for a proper refusal.
            EXPECT_TRUE(requestFitsPattern(row)) << key(row.method, row.pattern) << " is sent to " << row.path;
        } else {
            // The server test skips open routes, so a request written here would suggest a check
            // that does not happen.
            EXPECT_TRUE(row.path.empty() && row.body.empty()) << key(row.method, row.pattern) << " is not tried";
        }
    }
}

// Every row of every table, sorted, read through the database's own client library. The
// scheduler's own bookkeeping is left out: its runs and leases follow its clock, not requests.
using Dump = std::map<std::string, std::vector<std::string>>;
// A job may start or end between two dumps, and its rows would then be blamed on the request sent
// in between.
const std::set<std::string> schedulerTables{"job_leases", "job_runs"};

std::vector<std::vector<std::string>> sqliteRows(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    // Takes over the statement once it is prepared, so it is finalised on return and also when the
    // step below throws.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, &sqlite3_finalize);
    std::vector<std::vector<std::string>> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // SQLite converts numbers to text here and gives a null pointer for an SQL NULL, which
            // must not reach std::string.
            const auto* text = sqlite3_column_text(statement, c);
            row.push_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, such as a lock held too long. Taking that for the end of the
    // rows would give a short dump and a false difference.
    if (step != SQLITE_DONE) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    return rows;
}

std::vector<std::vector<std::string>> postgresRows(PGconn* connection, const std::string& sql) {
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql.c_str()), &PQclear);
    // Covers a failed query as well as a null result, for which libpq reports a fatal error
    // status.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(connection));
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            // PQgetvalue gives an empty string for a NULL, so the null check is what keeps the two
            // apart in a dump.
            row.push_back(PQgetisnull(result.get(), r, c) ? "NULL" : PQgetvalue(result.get(), r, c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Runs queries on the server's database ("sqlite:PATH" or a PostgreSQL URL) over a connection of
// the test's own, and gives every value as text.
class OutsideReader {
public:
    // Sets exactly one of the two handles, and the rest of the class chooses the database by
    // whether sqlite_ is set. Throws when the connection fails, so a finished reader is connected.
    explicit OutsideReader(const std::string& databaseUrl) {
        constexpr std::string_view sqlitePrefix = "sqlite:";
        if (databaseUrl.starts_with(sqlitePrefix)) {
            sqlite3* db = nullptr;
            const int opened = sqlite3_open(databaseUrl.substr(sqlitePrefix.size()).c_str(), &db);
            // SQLite usually hands out a handle even when opening fails. It is stored before the
            // check so that it is closed in both cases, and the error text is still read from it.
            sqlite_.reset(db);
            if (opened != SQLITE_OK) {
                throw std::runtime_error(std::string("cannot open the database: ") + sqlite3_errmsg(db));
            }
            // The server may be writing to the same file; a query then waits up to ten seconds for
            // the lock instead of failing at once.
            sqlite3_busy_timeout(db, 10000);
            return;
        }
        // libpq also returns a connection object on failure, which holds the error text and must
        // be released, so it is owned before its status is checked.
        postgres_.reset(PQconnectdb(databaseUrl.c_str()));
        if (PQstatus(postgres_.get()) != CONNECTION_OK) {
            throw std::runtime_error(std::string("cannot reach the database: ") + PQerrorMessage(postgres_.get()));
        }
    }

    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        return sqlite_ ? sqliteRows(sqlite_.get(), sql) : postgresRows(postgres_.get(), sql);
    }

    // Gives each table's rows as sorted lines, so two dumps can be compared with ==. The list of
    // tables is read anew each time, so a table that appears or vanishes makes a difference too.
    Dump dump() const {
        const std::string tableList =
            sqlite_ ? "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                    : "SELECT table_name FROM information_schema.tables"
                      " WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'";
        Dump all;
        for (const auto& table : rows(tableList)) {
            const std::string& name = table.at(0);
            if (schedulerTables.contains(name)) {
                continue;
            }
            // Creates the entry even for a table without rows, so an empty table still differs
            // from a missing one.
            std::vector<std::string>& lines = all[name];
            for (const auto& row : rows("SELECT * FROM " + name)) {
                std::string line;
                for (const std::string& value : row) {
                    // The separator after each value keeps the columns apart: without it "ab", "c"
                    // and "a", "bc" would give the same line.
                    line += value + '\x1f';
                }
                lines.push_back(std::move(line));
            }
            // The query sets no order, and a database may return unchanged rows in another one.
            std::sort(lines.begin(), lines.end());
        }
        return all;
    }

private:
    // The deleters are plain function pointers and must be given here; unique_ptr does not call
    // them for the handle that stays null.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> sqlite_{nullptr, &sqlite3_close};
    std::unique_ptr<PGconn, decltype(&PQfinish)> postgres_{nullptr, &PQfinish};
};

// The tables whose rows differ between two dumps.
std::string changedTables(const Dump& before, const Dump& after) {
    // Meant for dumps already known to differ. It walks the tables of the later dump, so a table
    // missing there is not named, and the general text at the end stands in when no name was
    // found.
    std::string names;
    for (const auto& [table, rows] : after) {
        const auto old = before.find(table);
        if (old == before.end() || old->second != rows) {
            names += ' ' + table;
        }
    }
    return names.empty() ? " (tables added or removed)" : names;
}

// Prepares two users with the same kinds of data and three tokens: one expired, one ended by
// logout, one live. The tests get the ids of both users, so a request can mix them.
class AccessMatrixServerTest : public ServerTest {
protected:
    static constexpr const char* ownerPhone = "13700000011";
    static constexpr const char* otherPhone = "13700000022";
    // 8 * 24 * 3600 = 691200 seconds, one day more than the week, so the token is past its end by
    // a clear margin.
    static constexpr std::chrono::seconds pastLifetime{8 * 24 * 3600};  // beyond an access token's week

    // Texts of the owner's data that no refusal may carry.
    const std::vector<std::string> ownerMarks{ownerPhone, "甲的账户", "甲的备注", "甲的金条", "甲的根标签",
                                              "甲的子标签", "甲的转账"};

    void SetUp() override {
        ServerTest::SetUp();
        // A return in the base class ends only its own SetUp; after a skip there, the steps below
        // must not run.
        if (IsSkipped()) {
            return;
        }
        // A login a week and a day ago: its access token has expired by the server's clock now.
        restartWithClockOffset(-pastLifetime);
        expired_ = login(ownerPhone).at("access_token");
        // Shows that the login works while the server's clock is still in the past, so a later 401
        // comes from the token's age and not from a failed login.
        ASSERT_CODE(api().get("/usercenter/profile"), 200);
        // Taken before the restart and moved back a second, as the times are whole seconds: a run
        // started right after the restart still counts. Runs made under the earlier clock lie
        // about eight days back and do not.
        const std::int64_t restarted = std::time(nullptr) - 1;
        restartWithClockOffset(std::chrono::seconds{0});
        // The runs the moved clock makes due end before any bookkeeping exists.
        awaitIdleJobs(restarted);

        // This token first enters the owner's data and is ended only at the bottom of SetUp, as a
        // token already logged out could not add anything.
        revoked_ = login(ownerPhone).at("access_token");
        owner_ = enterData("甲");
        addSecurity(owner_.at("{acc}"));
        other_ = login(otherPhone).at("access_token");
        others_ = enterData("乙");
        // The login of the other user has switched the client to that user's token; without
        // switching back, logout would end the one that must stay live.
        useToken(revoked_);
        ASSERT_CODE(api().post("/auth/logout"), 200);
    }

    // An account with a remark, an other asset carrying a tag of the user's own under a top-level
    // tag of theirs, and a transfer; their ids by placeholder.
    Ids enterData(const std::string& user) {
        // The order follows the references: the tag needs its root, the asset needs the account
        // and the tag, and the transfer needs the account. The result holds an id for each
        // placeholder of the matrix.
        Ids ids;
        ids["{acc}"] = accepted("/jizhang/accounts/add", {{"name", user + "的账户"}, {"init_amount", "100"},
                                                          {"init_amount_date", "2024-01-02"}, {"init_currency", "CNY"},
                                                          {"mark", user + "的备注"}});
        ids["{root}"] = accepted("/jizhang/tags/add", {{"name", user + "的根标签"}, {"parent_id", 0}});
        // Tag ids are sent as numbers, hence stoll, while the account id goes as the text it is
        // kept in.
        ids["{tag}"] = accepted("/jizhang/tags/add", {{"name", user + "的子标签"}, {"parent_id", std::stoll(ids["{root}"])}});
        ids["{asset}"] = accepted("/jizhang/assets/add",
                                  {{"account_id", ids["{acc}"]}, {"s_code", "-"}, {"name", user + "的金条"},
                                   {"num", "2"}, {"item_type", 0}, {"currency", "CNY"}, {"price", "400"},
                                   {"finance_data", json::object()}, {"tag_ids", {std::stoll(ids["{tag}"])}}});
        ids["{transfer}"] = accepted("/jizhang/transfer/add", {{"account_id", ids["{acc}"]}, {"change_type", 1},
                                                               {"amount", "50"}, {"currency", "CNY"},
                                                               {"create_time", "2024-03-04"}, {"mark", user + "的转账"}});
        return ids;
    }

    // A holding of a listed security, so that a price update that got through would show.
    void addSecurity(const std::string& account) {
        // The QuoteID 1.600028 is the secid that the update_all_price row sends with price 99, so
        // an update that got through would replace 6.2 and show in the dump. Only the owner gets
        // this holding.
        accepted("/jizhang/assets/add",
                 {{"account_id", account}, {"s_code", "600028"}, {"name", "中国石化"}, {"num", "100"},
                  {"item_type", 1}, {"currency", "CNY"}, {"price", "6.2"}, {"tag_ids", json::array()},
                  {"finance_data", {{"Name", "中国石化"}, {"Code", "600028"}, {"QuoteID", "1.600028"},
                                    {"SecurityTypeName", "股票"}, {"Classify", "AStock"}}}});
    }

    // Adds one record and gives its id as decimal text, ready to be put into a path or body. It
    // throws instead of using ASSERT_CODE, because GoogleTest's fatal assertions need a function
    // that returns void.
    std::string accepted(const std::string& path, const json& body) {
        const json reply = api().post(path, body);
        if (reply.at("code") != 200) {
            throw std::runtime_error(path + " refused: " + reply.dump());
        }
        return std::to_string(reply.at("data").at("id").get<std::int64_t>());
    }

    // Waits until runs started at `since` or later (seconds since 1970 on the server's clock) are
    // there and every run has ended, for a few looks in a row.
    void awaitIdleJobs(std::int64_t since) {
        const OutsideReader reader(server().databaseUrl());
        const std::string started = "SELECT id FROM job_runs WHERE started_at >= " + std::to_string(since);
        // A steady clock measures the wait, so a change of the system time cannot shorten or
        // stretch the 60 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The count moves only in the body: three idle looks in a row end the wait, and a busy one
        // starts it again, so idle, idle, busy leads back to 0.
        for (int quiet = 0; quiet < 3;) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("the server's jobs did not end");
            }
            // Both halves are needed: right after the restart no run may have begun yet, and an
            // empty list of open runs alone would look idle too early. An ended_at of 0 marks a
            // run that is still going.
            const bool idle =
                !reader.rows(started).empty() && reader.rows("SELECT id FROM job_runs WHERE ended_at = 0").empty();
            quiet = idle ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    // Sends the row's request with `token` and the ids given; expects the refusal `code` and
    // nothing changed since `before`.
    void expectRefused(const MatrixRow& row, const std::string& caller, const std::string& token, const Ids& ids,
                       int code, const OutsideReader& reader, const Dump& before) {
        const std::string path = filled(row.path, ids);
        const std::string body = filled(row.body, ids);
        const std::string what = caller + ": " + row.method + ' ' + path + ' ' + body;
        useToken(token);
        // A row without a body is sent without a content type as well.
        const HttpResponse response = api().send(row.method, path, body, row.body.empty() ? "" : "application/json");
        ++requests_;
        // Parsing without exceptions gives a discarded value for a body that is not JSON, so the
        // failure message can show the answer itself.
        const json reply = json::parse(response.body, nullptr, false);
        // Ends only this helper; the test goes on with its next request.
        ASSERT_FALSE(reply.is_discarded()) << what << " → HTTP " << response.status << ' ' << response.body;
        // Reads the code inside the JSON body, not the HTTP status. A missing code counts as 0 and
        // so matches no expected refusal.
        EXPECT_EQ(reply.value("code", 0), code) << what << " → " << response.body;
        EXPECT_TRUE(reply.contains("data") && reply.at("data").is_null()) << what << " → " << response.body;
        if (code == 403) {
            EXPECT_EQ(response.status, 403) << what;
        }
        // Searches the raw body, so a text of the owner's would be found in an error message as
        // well as in a data field.
        for (const std::string& mark : ownerMarks) {
            EXPECT_EQ(response.body.find(mark), std::string::npos) << what << " reveals " << mark;
        }
        // The comparison is always with the dump taken before the first request. Once a request
        // has changed something, the later ones fail here too, so the first failure names the
        // culprit.
        const Dump after = reader.dump();
        EXPECT_EQ(after, before) << what << " changed" << changedTables(before, after);
    }

    std::string expired_;
    std::string revoked_;
    // Live throughout the test, so its refusals come from the caller's rights and not from a dead
    // token.
    std::string other_;
    Ids owner_;
    Ids others_;
    int requests_ = 0;
};

TEST_P(AccessMatrixServerTest, EveryRouteRefusesWhoMayNotReachTheOwnersData) {
    const OutsideReader reader(server().databaseUrl());
    // Taken after SetUp has waited for the jobs and ended the owner's login, as both change
    // tables.
    const Dump before = reader.dump();
    // Makes sure the reader sees the data that was entered; dumps of an empty database would be
    // equal whatever the requests did.
    ASSERT_FALSE(before.at("accounts").empty());

    const std::vector<std::pair<std::string, std::string>> deadTokens{
        {"without a token", ""}, {"an expired token", expired_}, {"a token ended by logout", revoked_}};
    int routesTried = 0;
    for (const RouteEntry& route : serverRoutes()) {
        const MatrixRow* row = rowFor(route);
        // Goes by the router's options rather than the row's access, so a route that needs a login
        // is tried even if the matrix calls it open.
        if (row == nullptr || accessOf(route.options) == Access::open) {
            continue;  // an unknown route fails KnowsEveryRouteOfTheServerAndNoOther
        }
        ++routesTried;
        for (const auto& [caller, token] : deadTokens) {
            // The ids are the owner's own and valid, so only the token can be the reason for the
            // refusal.
            expectRefused(*row, caller, token, owner_, 401, reader, before);
        }
        // Checks the role: the token is live, so the answer must be 403 and not 401. The staff
        // rows hold no placeholders, so the loop over ids below adds nothing for them.
        if (row->access == Access::staff) {
            expectRefused(*row, "a user who is not staff", other_, owner_, 403, reader, before);
        }
        for (const std::string& id : idsTaken(*row)) {
            // One id at a time is the owner's. For bytag/{acc}/{tag} two requests go out, one with
            // the owner's account and the caller's tag, one the other way round. With both foreign
            // at once, a route that checks only one of them would still refuse and pass.
            Ids mixed = others_;
            mixed[id] = owner_.at(id);
            expectRefused(*row, "another user with the owner's " + id, other_, mixed, 404, reader, before);
        }
    }
    // Fails if the loop skipped all the routes, when no request would have been sent at all.
    EXPECT_GT(routesTried, 0);
    std::cout << "access matrix (" << GetParam() << "): " << routesTried << " routes that need a login, "
              << requests_ << " requests\n";
}

LANXI_ON_BOTH_DATABASES(AccessMatrixServerTest);

} // namespace

/*
 * Sets up a database, a market simulator and server processes for price job tests, and collects
 * both sides of the comparison. The simulator starts first, because its port goes into the test's
 * HTTP client and into every server's origins. A test then imports indices, starts a server, waits
 * in its log for a run to end, and compares the closes in the shared database with the simulator's
 * own.
 */
#include "price_fetch_fixture.h"

#include "store/migrations.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace {

using nlohmann::json;

// Shared by the faults, the request filter and the fixture's own queries, which must all mean the
// same path.
constexpr const char* klinePath = "/api/qt/stock/kline/get";

// Local date as eight digits, such as "20240305".
std::string todayCompact() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

} // namespace

void JobDatabaseTest::SetUp() {
    root_ = std::make_unique<TempDir>("lanxi-jobs-");
    if (GetParam() == "postgresql") {
        const char* admin = std::getenv("LANXI_TEST_PG");
        if (admin == nullptr || *admin == '\0') {
            // GTEST_SKIP returns from this function only, leaving databaseUrl_ empty; a derived
            // SetUp has to check IsSkipped itself.
            GTEST_SKIP() << "LANXI_TEST_PG is not set; scripts/test sets it";
        }
        pg_ = std::make_unique<PgDatabase>(admin);
        databaseUrl_ = pg_->url();
    } else {
        databaseUrl_ = "sqlite:" + (root() / "lanxi.db").string();
    }
}

std::unique_ptr<Database> JobDatabaseTest::openDatabase() const {
    auto database = std::make_unique<Database>(databaseUrl(), 4);
    migrate(*database);
    return database;
}

void PriceFetchTest::SetUp() {
    JobDatabaseTest::SetUp();
    // Without this return the rest would open a database with no address.
    if (IsSkipped()) {
        return;
    }
    // Port 0 lets the simulator choose its port, which waitUntilListening reports for the client.
    marketsim_ = std::make_unique<ChildProcess>(marketsimProgram(), std::vector<std::string>{"--listen", "127.0.0.1:0"},
                                                std::vector<std::string>{}, root());
    simulatorHttp_ = std::make_unique<HttpClient>(marketsim_->waitUntilListening());
    // The stores are built on this database, and the header declares it before them so that they
    // are destroyed first.
    database_ = openDatabase();
    prices_ = std::make_unique<IndexPriceStore>(*database_);
    jobs_ = std::make_unique<JobStore>(*database_);
}

// Keeps a slice of the seed file's indices and leaves its other parts alone: importIndices(3, 3)
// keeps elements 3, 4 and 5. The range must lie within the array, as nothing here checks it.
void PriceFetchTest::importIndices(int first, int count) {
    std::ifstream seed(LANXI_SEED_INDICES);
    json universe = json::parse(seed);
    auto& indices = universe.at("indices");
    // The new array copies the range before the assignment replaces the one the iterators point
    // into.
    indices = json(indices.begin() + first, indices.begin() + first + count);
    const auto file = root() / "indices.json";
    // The temporary stream closes at the end of this statement, so the import process finds the
    // whole file.
    std::ofstream(file) << universe.dump();
    ChildProcess import(serverProgram(),
                        {"--dev", "--data-dir", (root() / "data").string(), "--db", databaseUrl(), "import",
                         "indices", file.string()},
                        {}, root());
    ASSERT_EQ(import.waitForExit(std::chrono::seconds(30)), 0) << import.standardError();
}

std::unique_ptr<ChildProcess> PriceFetchTest::launchServer(std::vector<std::string> extraArgs) {
    const std::string simulator = "http://127.0.0.1:" + std::to_string(marketsim_->port());
    std::vector<std::string> args{"--dev", "--listen", "127.0.0.1:0", "--data-dir", (root() / "data").string(),
                                  "--db", databaseUrl()};
    // All four origins lead to the one simulator, so its request log and faults cover each of
    // them.
    for (const char* origin : {"--market-quote-origin", "--market-history-origin", "--market-datacenter-origin",
                               "--market-search-origin"}) {
        args.insert(args.end(), {origin, simulator});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return std::make_unique<ChildProcess>(serverProgram(), args, std::vector<std::string>{}, root());
}

std::unique_ptr<ChildProcess> PriceFetchTest::startServer(std::vector<std::string> extraArgs) {
    auto server = launchServer(std::move(extraArgs));
    server->waitUntilListening();
    return server;
}

// Counts matches from the start of this process's log on every pass, so nth starts again at 1 for
// a restarted server. The result runs from "job index-prices:" to the end of that line.
std::string PriceFetchTest::awaitRunEnd(ChildProcess& server, int nth) {
    static const std::regex ended(R"(job index-prices: run \d+ (ok|failed)[^\n]*)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        // Kept in a named string because the regex iterators point into it.
        const std::string log = server.standardError();
        int seen = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), ended); it != std::sregex_iterator(); ++it) {
            if (++seen == nth) {
                return it->str();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The failure is not fatal; the caller goes on with an empty line.
    ADD_FAILURE() << "no end of run " << nth << " in the server's log:\n" << server.standardError();
    return {};
}

void PriceFetchTest::queueFaults(const std::vector<json>& faults) {
    // Copies each fault to add the path, and posts them in order, since the order decides which
    // reply each one spoils.
    for (json fault : faults) {
        fault["path"] = klinePath;
        ASSERT_EQ(simulator().post("/_sim/faults", fault.dump()).status, 200);
    }
}

std::vector<json> PriceFetchTest::serverRequests() {
    const json log = json::parse(simulator().get("/_sim/requests").body);
    std::vector<json> requests;
    for (const auto& request : log.at("requests")) {
        const std::string target = request.at("target");
        if (target.starts_with(klinePath) && target.find("&_=") != std::string::npos) {
            requests.push_back(request);
        }
    }
    return requests;
}

std::set<std::string> PriceFetchTest::requestedSecurities() {
    std::set<std::string> secids;
    for (const auto& request : serverRequests()) {
        const std::string target = request.at("target");
        // Skips the six characters of "secid=", so "secid=1.000001&ut=" gives "1.000001". Several
        // stretches of one security collapse into one entry of the set.
        const auto start = target.find("secid=") + 6;
        secids.insert(target.substr(start, target.find('&', start) - start));
    }
    return secids;
}

void PriceFetchTest::forgetRequests() {
    ASSERT_EQ(simulator().request("DELETE", "/_sim/requests", "", {}).status, 200);
}

// Asks on the path that queueFaults spoils, so queued faults should be used up before this is
// called.
std::vector<DailyClose> PriceFetchTest::simulatorCloses(const std::string& secid) {
    const HttpResponse reply =
        simulator().get(std::string(klinePath) + "?secid=" + secid + "&klt=101&fqt=1&beg=20100101&end=" +
                        todayCompact() + "&lmt=0");
    const json parsed = json::parse(reply.body);
    std::vector<DailyClose> closes;
    for (const auto& kline : parsed.at("data").at("klines")) {
        const std::string text = kline;
        const auto first = text.find(',');
        const auto second = text.find(',', first + 1);
        const auto third = text.find(',', second + 1);
        // The close is the third field: in "2010-01-04,10.5,11.2,12,…" the commas stand at 10, 15
        // and 20, so four characters from 16 give 11.2.
        closes.push_back({text.substr(0, first), std::stod(text.substr(second + 1, third - second - 1))});
    }
    return closes;
}

void expectSameCloses(const std::vector<DailyClose>& actual, const std::vector<DailyClose>& expected,
                      const std::string& secid) {
    // Today's bar moves until its market closes, so between the fetch and the comparison its level
    // may have moved on; every earlier close is final and must match exactly.
    const std::string compact = todayCompact();
    // Turns "20240305" into "2024-03-05", the form of the stored dates.
    const std::string today = compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2);
    // Must come before the loop, which indexes both lists by the first one's size.
    ASSERT_EQ(actual.size(), expected.size()) << secid;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].date, expected[i].date) << secid << " #" << i;
        if (actual[i].date != today) {
            ASSERT_EQ(actual[i].close, expected[i].close) << secid << " " << actual[i].date;
        }
    }
}

// The index endpoints over HTTP on both databases: the demo universe of a development server, the
// paged list, the detail, returns over open and closed ranges, comparisons and backtests with
// their refusals; and `lanxi-server import indices`, which checks a whole file before it replaces
// the universe.

#include "outside_sql.h"
#include "server_test_base.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The figures get one value, 1.5, except "jll", which is null, so that the detail test can tell a
// number from a missing figure. These keys differ from those of listFigures: the list test checks
// that "ljyysrtbzzl" stays out of the list rows, and the detail test that "roe" stays out of the
// constituents.
json constituent(const std::string& name, const std::string& code, double weight) {
    json row{{"stock_name", name}, {"stock_code", code}, {"baogaoqi", "2025-09-30"}, {"weight", weight}};
    for (const char* key : {"ljyysrtbzzl", "ljjlrtbzzl", "djyysrtbzzl", "djyysrhbzzl", "djjlrtbzzl", "djjlrhbzzl",
                            "jzcsyl", "mll", "jll", "fzl"}) {
        row[key] = 1.5;
    }
    // Has to follow the loop, which sets this key to 1.5 as well.
    row["jll"] = nullptr;
    return row;
}

// Takes the entry by value and returns it with the figures of a list row added: 12.5 for each,
// then null for "roe", to show that a null survives import and reply.
json listFigures(json entry) {
    for (const char* key : {"ljyysrtbzs", "ljjlytbzs", "jdyysrtbzs", "jdyysrhbzs", "jdjlytbzs", "jdjlyhbzs", "roe",
                            "mlrl", "jlrl", "fzl"}) {
        entry[key] = 12.5;
    }
    entry["roe"] = nullptr;
    return entry;
}

// Three indices pricing from security ids of the test's own: two with closes, one without.
json smallUniverse() {
    // The full entry, with every optional part filled: industries, constituents, funds and a
    // digest with a line break in it. Tests that spoil the universe do so mostly here, by
    // position.
    json hs300 = listFigures({{"bdid", 11},
                              {"code", "000300"},
                              {"provider", "zz"},
                              {"name", "沪深300"},
                              {"secid", "test.A"},
                              {"category", "broad"},
                              {"change_type", "每半年调整一次"},
                              {"site", "https://example.com/300"},
                              {"digest", "两行\n简介"},
                              {"hangye", json::array({{{"name", "电子"}, {"value", 30}}, {{"name", "银行"}, {"value", 1.5}}})},
                              {"zxbgq", "2025-09-30"},
                              {"constituents", json::array({constituent("贵州茅台", "600519", 6.1),
                                                            constituent("宁德时代", "300750", 3.2)})},
                              {"funds", json::array({{{"name", "沪深300ETF"}, {"code", "510300"}, {"xs_cost", 0.2},
                                                      {"guimo", nullptr}, {"type", "ETF"}}})}});
    // Has figures but no constituents, funds or industries, and the oil entry below has no figures
    // either. Both import without error, so those fields may be left out of a file.
    json cyb = listFigures({{"bdid", 12},
                            {"code", "399006"},
                            {"provider", "gz"},
                            {"name", "创业板指"},
                            {"secid", "test.B"},
                            {"category", "sector"}});
    json oil{{"bdid", 13}, {"code", "CL"}, {"provider", "nymex"}, {"name", "原油"}, {"secid", "test.C"},
             {"category", "commodity"}};
    // The order matters to the tests that spoil, rename or erase entries by position: 0 is bdid
    // 11, 1 is bdid 12 and 2 is bdid 13.
    return {{"indices", json::array({hs300, cyb, oil})}};
}

std::vector<std::string> texts(const json& list) {
    return list.get<std::vector<std::string>>();
}

// Keeps the order of the rows, so that a comparison checks the sorting as well as the members. A
// row without a "bdid" throws and fails the test.
std::vector<long long> bdids(const json& list) {
    std::vector<long long> ids;
    for (const json& row : list) {
        ids.push_back(row.at("bdid"));
    }
    return ids;
}

// Counts back from today's date in UTC, since system_clock is floored to whole days without a time
// zone. The zero padding gives the YYYY-MM-DD form the closes are stored and served in; its ten
// characters fit the buffer.
std::string daysAgo(int days) {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date{today - std::chrono::days{days}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

// The tests change the data from outside while the server runs: the universe through a second
// lanxi-server process on the same database, the closes through plain SQL. What they then read
// over HTTP shows that the server takes up both without a restart.
class IndexApiTest : public ServerTest {
protected:
    // The status is -1 when the import has not ended within 60 seconds, so a hanging import counts
    // as failed.
    struct Outcome {
        int status;
        std::string error;
    };

    // Runs `lanxi-server import indices FILE` on the server's database with `text` in FILE.
    Outcome importText(const std::string& text) {
        // The same file is used for each import of a test, so it is cut to nothing before it is
        // written.
        const auto file = server().root() / "indices.json";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the child process opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // The server's own base arguments come first, so that the import works on the same
        // database as the running server.
        auto args = server().baseArgs();
        args.insert(args.end(), {"import", "indices", file.string()});
        ChildProcess run(serverProgram(), args, {}, server().root());
        // A braced list is evaluated from left to right, so the error output is read only after
        // the wait for the process to end.
        return {run.waitForExit(60s).value_or(-1), run.standardError()};
    }

    // For files that must be accepted. The ASSERT ends only this helper, so a test goes on after a
    // failed import, with the failure recorded.
    void import(const json& universe) { ASSERT_EQ(importText(universe.dump()).status, 0); }

    // Stores closes as the price store does: the rows and a new version of the security's closes.
    void storeCloses(const std::string& secid, const std::vector<std::pair<std::string, double>>& closes) {
        // The list of closes must not be empty, or the statement would have no rows after VALUES.
        std::string sql = "INSERT INTO index_prices (secid, trade_date, close) VALUES ";
        for (const auto& [date, close] : closes) {
            // date is bound to the element itself, so comparing addresses finds the first row,
            // which opens the list without a comma. to_string writes six decimals: 95 becomes
            // 95.000000.
            sql += (&date == &closes.front().first ? "('" : ", ('") + secid + "', '" + date + "', " +
                   std::to_string(close) + ")";
        }
        // A close for a date already stored replaces the old one, which lets a test correct a
        // single close.
        executeOutside(server().databaseUrl(), sql + " ON CONFLICT (secid, trade_date) DO UPDATE SET close = excluded.close");
        // The first store for a security writes version 1 and each later one adds 1. The version
        // must move with every change of the rows, since a corrected close alters neither their
        // number nor the newest date.
        executeOutside(server().databaseUrl(), "INSERT INTO index_price_versions (secid, version) VALUES ('" + secid +
                                                   "', 1) ON CONFLICT (secid) DO UPDATE SET version = "
                                                   "index_price_versions.version + 1");
    }

    // Two indices with closes on four Fridays of January 2024, and for one of them a Thursday and
    // a Wednesday close too; the oil index has none.
    void importWithCloses() {
        import(smallUniverse());
        // The Friday closes 100, 110, 99 and 121 make returns easy to check: 10 %, −1 % and 21 %
        // against the first. The closes of 4 and 24 January share a week with a Friday and count
        // only when a range leaves that Friday out.
        storeCloses("test.A", {{"2024-01-04", 95}, {"2024-01-05", 100}, {"2024-01-12", 110}, {"2024-01-19", 99},
                               {"2024-01-24", 115}, {"2024-01-26", 121}});
        // Week by week this index moves by 0 %, 20 % and −25 %, on the same four Fridays as the
        // other, so that the two have all their weeks in common.
        storeCloses("test.B", {{"2024-01-05", 50}, {"2024-01-12", 50}, {"2024-01-19", 60}, {"2024-01-26", 45}});
    }

    // Reads the universe as the running server has it, so that a test can see what an import
    // changed or left alone.
    std::vector<long long> listed() { return bdids(api().get("/touzi/zhishu/simple_list").at("data")); }
};

TEST_P(IndexApiTest, DevelopmentServerStartsWithTheDemoUniverse) {
    // A lower bound, so the demo universe may grow without a change here.
    EXPECT_GE(listed().size(), 60u);
    // Every dashboard item with a provider opens its detail.
    const std::vector<std::pair<std::string, std::string>> dashboard = {
        {"000300", "zz"}, {"399006", "gz"}, {"000905", "zz"}, {"399303", "gz"}, {"000688", "zz"},
        {"399296", "gz"}, {"000698", "zz"}, {"000922", "zz"}, {"000932", "zz"}, {"000991", "zz"},
        {"000993", "zz"}, {"980017", "gz"}, {"399808", "zz"}, {"399967", "zz"}, {"399812", "zz"}};
    // The code and the provider together name an index, so each pair has to exist exactly as
    // listed.
    for (const auto& [code, provider] : dashboard) {
        SCOPED_TRACE(code);
        const json reply = api().get("/touzi/zhishu/get/" + code + "/" + provider);
        ASSERT_CODE(reply, 200);
        EXPECT_FALSE(reply.at("data").at("chengfenguList").empty());
        // The industries arrive as JSON text inside the JSON reply and have to be parsed a second
        // time.
        EXPECT_TRUE(json::parse(reply.at("data").at("info").at("hangye_data").get<std::string>()).is_array());
    }
}

TEST_P(IndexApiTest, ListIsPagedByBdidWithTheListKeys) {
    import(smallUniverse());
    // Two of the three indices fit the page, so has_next must be true; the second page, with one
    // left, must say false.
    const json first = api().post("/touzi/zhishu/query", {{"limit", 2}});
    ASSERT_CODE(first, 200);
    EXPECT_EQ(first.at("has_next"), true);
    EXPECT_EQ(bdids(first.at("data")), (std::vector<long long>{11, 12}));
    const json& row = first.at("data").at(0);
    EXPECT_EQ(row.at("name"), "沪深300");
    EXPECT_EQ(row.at("provider"), "zz");
    EXPECT_EQ(row.at("zxbgq"), "2025-09-30");
    EXPECT_EQ(row.at("ljyysrtbzs"), 12.5);
    EXPECT_TRUE(row.at("roe").is_null());
    // A constituent's key, which would show that the wrong set of figures had been put into the
    // row.
    EXPECT_FALSE(row.contains("ljyysrtbzzl"));

    // last_id is the last bdid already seen and is itself left out: after 12 comes 13.
    const json rest = api().post("/touzi/zhishu/query", {{"limit", 2}, {"last_id", 12}});
    EXPECT_EQ(rest.at("has_next"), false);
    EXPECT_EQ(bdids(rest.at("data")), (std::vector<long long>{13}));
    // An empty object is a valid request: both fields have defaults, and the default limit has
    // room for all three.
    EXPECT_EQ(api().post("/touzi/zhishu/query", json::object()).at("data").size(), 3u);

    // 0 and 101 lie just outside the accepted limits. A number sent as text is refused, not
    // converted.
    for (const json& body : {json{{"limit", 0}}, json{{"limit", 101}}, json{{"limit", "10"}}, json{{"last_id", -1}}}) {
        SCOPED_TRACE(body.dump());
        EXPECT_CODE(api().post("/touzi/zhishu/query", body), 400);
    }
}

TEST_P(IndexApiTest, DetailGivesInfoConstituentsFundsAndTheLastYear) {
    import(smallUniverse());
    // The three recent closes are exactly seven days apart, so whatever day the test runs, each
    // falls in a week of its own and gives one point of the weekly chart.
    storeCloses("test.A", {{daysAgo(400), 50}, {daysAgo(21), 100}, {daysAgo(14), 105}, {daysAgo(7), 90}});
    const json reply = api().get("/touzi/zhishu/get/000300/zz");
    ASSERT_CODE(reply, 200);
    const json& data = reply.at("data");
    EXPECT_EQ(data.at("info").at("bdid"), 11);
    EXPECT_EQ(data.at("info").at("change_type"), "每半年调整一次");
    EXPECT_EQ(data.at("info").at("digest"), "两行\n简介");
    // Both sides are parsed, so spacing and the order of keys in the text do not matter.
    EXPECT_EQ(json::parse(data.at("info").at("hangye_data").get<std::string>()),
              json::parse(R"([{"name":"电子","value":30},{"name":"银行","value":1.5}])"));
    ASSERT_EQ(data.at("chengfenguList").size(), 2u);
    EXPECT_EQ(data.at("chengfenguList").at(0).at("stock_name"), "贵州茅台");
    EXPECT_EQ(data.at("chengfenguList").at(0).at("jzcsyl"), 1.5);
    // The null "jll" must come back as null, not as 0 or as a missing key.
    EXPECT_TRUE(data.at("chengfenguList").at(0).at("jll").is_null());
    EXPECT_FALSE(data.at("chengfenguList").at(0).contains("roe"));
    EXPECT_EQ(data.at("founds"), json::parse(R"([{"name":"沪深300ETF","code":"510300","xs_cost":0.2,"guimo":null,"type":"ETF"}])"));
    // The close of 400 days ago is outside the last year.
    const json& week = data.at("syl_week");
    EXPECT_EQ(texts(week.at("chart_data").at("huice_dates")), (std::vector<std::string>{daysAgo(21), daysAgo(14), daysAgo(7)}));
    // A percentage over the whole chart: from 100 to 90 is −10. Had the close of 400 days ago, 50,
    // been counted, the total would be a gain.
    EXPECT_EQ(week.at("huice_stat").at(0).at("Total"), -10);

    // An index without closes has the empty chart, not an error.
    const json oil = api().get("/touzi/zhishu/get/CL/nymex");
    ASSERT_CODE(oil, 200);
    EXPECT_TRUE(oil.at("data").at("syl_week").at("chart_data").at("huice_dates").empty());
    EXPECT_TRUE(oil.at("data").at("chengfenguList").empty());

    // The first path has a known code under another index's provider, the second an unknown code:
    // both halves of the pair must match.
    for (const char* path : {"/touzi/zhishu/get/000300/gz", "/touzi/zhishu/get/999999/zz"}) {
        SCOPED_TRACE(path);
        const json missing = api().get(path);
        EXPECT_CODE(missing, 404);
        EXPECT_EQ(missing.at("message"), "指数不存在");
    }
}

TEST_P(IndexApiTest, ReturnsOverOpenAndClosedRanges) {
    importWithCloses();
    // Blank dates leave a range open, just like absent ones. A range with a single weekly close,
    // such as the one from 26 January on, gives an empty chart, as one close makes no return. A
    // range that ends before it begins is empty too, and not an error.
    struct Case {
        const char* query;
        std::vector<std::string> dates;
    };
    // The Thursday close of 4 January is its week's close until Friday's arrives in range.
    const std::vector<Case> cases = {
        {"", {"2024-01-05", "2024-01-12", "2024-01-19", "2024-01-26"}},
        {"?begin_date=&end_date=", {"2024-01-05", "2024-01-12", "2024-01-19", "2024-01-26"}},
        {"?begin_date=2024-01-12", {"2024-01-12", "2024-01-19", "2024-01-26"}},
        {"?end_date=2024-01-19", {"2024-01-05", "2024-01-12", "2024-01-19"}},
        // A range that ends within a week ends with that week's last close up to its end.
        {"?end_date=2024-01-25", {"2024-01-05", "2024-01-12", "2024-01-19", "2024-01-24"}},
        {"?begin_date=2024-01-20&end_date=2024-01-25", {}},
        {"?begin_date=2024-01-19&end_date=2024-01-25", {"2024-01-19", "2024-01-24"}},
        {"?begin_date=2024-01-01&end_date=2024-01-04", {}},
        {"?begin_date=2024-01-04&end_date=2024-01-12", {"2024-01-05", "2024-01-12"}},
        {"?begin_date=2024-01-26", {}},
        {"?begin_date=2025-01-01&end_date=2024-01-01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const json reply = api().get(std::string("/touzi/zhishu/get_shouyili/11") + c.query);
        ASSERT_CODE(reply, 200);
        const json& chart = reply.at("data").at("chart_data");
        // The dates are those of the closes used, not of the week's Friday: a range up to 25
        // January ends on the 24th.
        EXPECT_EQ(texts(chart.at("huice_dates")), c.dates);
        EXPECT_EQ(chart.at("huice_values").at("data").size(), c.dates.size());
        // One index gives one row of statistics, and an empty chart gives none.
        EXPECT_EQ(reply.at("data").at("huice_stat").size(), c.dates.empty() ? 0u : 1u);
    }
    const json all = api().get("/touzi/zhishu/get_shouyili/11").at("data");
    EXPECT_EQ(texts(all.at("chart_data").at("huice_values").at("columns")), (std::vector<std::string>{"沪深300"}));
    // Each value is the return since the first close of the range, as a fraction: 110 / 100 − 1 =
    // 0.1, 99 / 100 − 1 = −0.01 and 121 / 100 − 1 = 0.21.
    EXPECT_EQ(all.at("chart_data").at("huice_values").at("data"), json::parse("[[0.0],[0.1],[-0.01],[0.21]]"));
    // The deepest fall from an earlier peak, in percent: from 110 to 99 is −10, although the index
    // then stands only 1 % below its start.
    EXPECT_EQ(all.at("huice_stat").at(0).at("MaxDD"), -10);

    // The month and day need two digits.
    EXPECT_CODE(api().get("/touzi/zhishu/get_shouyili/11?begin_date=2024-1-5"), 400);
    // The bdid is part of the path, so an unknown or malformed one is "not found", while a
    // malformed date in the query is a bad request. "11x" shows that digits followed by other
    // characters are not read as 11.
    for (const char* bdid : {"99", "abc", "11x"}) {
        SCOPED_TRACE(bdid);
        EXPECT_CODE(api().get(std::string("/touzi/zhishu/get_shouyili/") + bdid), 404);
    }
}

TEST_P(IndexApiTest, ClosesStoredAfterAReadAreServed) {
    importWithCloses();
    // Asks the server again on each call, so that every size and value below is from a new reply.
    const auto rows = [&] {
        return api().get("/touzi/zhishu/get_shouyili/11").at("data").at("chart_data").at("huice_values").at("data");
    };
    // This read has to come before the new closes: if the server kept its result past a change of
    // version, the next checks would get the old rows.
    EXPECT_EQ(rows().size(), 4u);
    // A corrected close keeps the number of closes and the newest date.
    storeCloses("test.A", {{"2024-01-26", 132}});
    // 132 against the first close of 100 is 0.32; the old close of 121 would give 0.21.
    EXPECT_EQ(rows().at(3), json::parse("[0.32]"));
    storeCloses("test.A", {{"2024-02-02", 150}});
    // 2 February 2024 is a Friday in a week of its own, so it adds a fifth row.
    EXPECT_EQ(rows().size(), 5u);
}

TEST_P(IndexApiTest, ComparisonGivesOneColumnPerIndexInTheOrderGiven) {
    importWithCloses();
    // The bdids are sent in falling order, so that columns sorted by bdid would fail the check of
    // the names.
    const json reply =
        api().post("/touzi/zhishu/get_shouyili_list", {{"bdids", {12, 11}}, {"begin_date", ""}, {"end_date", ""}});
    ASSERT_CODE(reply, 200);
    const json& values = reply.at("data").at("chart_data").at("huice_values");
    EXPECT_EQ(texts(values.at("columns")), (std::vector<std::string>{"创业板指", "沪深300"}));
    // The third week, 19 January, with the columns in the order sent: 60 / 50 − 1 = 0.2 and 99 /
    // 100 − 1 = −0.01.
    EXPECT_EQ(values.at("data").at(2), json::parse("[0.2,-0.01]"));
    // An index without closes leaves no common weeks.
    EXPECT_TRUE(api()
                    .post("/touzi/zhishu/get_shouyili_list", {{"bdids", {11, 13}}})
                    .at("data")
                    .at("chart_data")
                    .at("huice_dates")
                    .empty());

    // The bodies are kept as text because some of them, such as the cut-off one, cannot be built
    // as a json value. 2024-02-30 has the right form but is no day of the calendar.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"an unknown bdid", R"({"bdids":[11,99],"begin_date":"","end_date":""})"},
        {"a bdid as text", R"({"bdids":["11"]})"},
        {"bdids not a list", R"({"bdids":11})"},
        {"a bad date", R"({"bdids":[11],"begin_date":"2024-02-30"})"},
        {"not JSON", R"({"bdids":[11)"},
        {"not an object", R"([11,12])"},
    };
    for (const auto& [name, body] : bad) {
        SCOPED_TRACE(name);
        // An unknown bdid inside a body is a bad request, unlike one in the path, which gives 404.
        EXPECT_CODE(json::parse(api().send("POST", "/touzi/zhishu/get_shouyili_list", body, "application/json").body), 400);
    }
}

TEST_P(IndexApiTest, BacktestPutsThePortfolioFirstAndRefusesBadCompositions) {
    importWithCloses();
    // The weights add up to 80, not 100: the remaining 20 % earns nothing. Index 12 is both a
    // holding and the benchmark, which is allowed.
    const json reply = api().post("/touzi/zuhe/huice", {{"begin_date", "2024-01-05"},
                                                        {"end_date", ""},
                                                        {"bd_list", {{{"bdid", 11}, {"weight", 50}}, {{"bdid", 12}, {"weight", 30}}}},
                                                        {"base_bdids", {12}}});
    ASSERT_CODE(reply, 200);
    const json& values = reply.at("data").at("chart_data").at("huice_values");
    // The portfolio's column comes before the benchmarks, and the first row of statistics below is
    // the portfolio's too.
    EXPECT_EQ(texts(values.at("columns")), (std::vector<std::string>{"组合", "创业板指"}));
    // 50 % × 10 % + 30 % × 0 % = 5 %; then 1.05 × (1 + 50 % × −10 % + 30 % × 20 %) = 1.0605.
    EXPECT_EQ(values.at("data").at(1).at(0), 0.05);
    // The weights apply anew each week, so the weekly returns multiply: 1.05 × 1.01 = 1.0605. The
    // plain sum of 5 % and 1 % would give 0.06.
    EXPECT_EQ(values.at("data").at(2).at(0), 0.0605);
    EXPECT_EQ(reply.at("data").at("huice_stat").at(0).at("name"), "组合");

    struct Refused {
        const char* name;
        json body;
        std::string message;
    };
    // Both arguments are json, so that a case can send a weight of the wrong type, such as the
    // text "10".
    const auto holding = [](json bdid, json weight) { return json{{"bdid", bdid}, {"weight", weight}}; };
    const std::vector<Refused> refused = {
        {"an empty list", {{"bd_list", json::array()}}, "组合为空"},
        {"no list", {{"begin_date", ""}}, "组合为空"},
        {"an unknown bdid", {{"bd_list", {holding(99, 10)}}}, "指数不存在：99"},
        {"an unknown benchmark", {{"bd_list", {holding(11, 10)}}, {"base_bdids", {12, 98}}}, "指数不存在：98"},
        {"a weight below 1", {{"bd_list", {holding(11, 0.5)}}}, "沪深300：比例必须在1-100之间"},
        {"a weight above 100", {{"bd_list", {holding(11, 101)}}}, "沪深300：比例必须在1-100之间"},
        {"a weight as text", {{"bd_list", {holding(11, "10")}}}, "沪深300：比例必须在1-100之间"},
        {"a sum above 100", {{"bd_list", {holding(11, 60), holding(12, 50)}}}, "组合总比例超出100"},
        {"an index twice", {{"bd_list", {holding(11, 10), holding(11, 20)}}}, "标的重复：沪深300"},
    };
    // Each body breaks one rule and must get that rule's own message. An unknown index is named by
    // its bdid, a known one by its name.
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        const json answer = api().post("/touzi/zuhe/huice", c.body);
        EXPECT_CODE(answer, 400);
        EXPECT_EQ(answer.at("message"), c.message);
    }
    // Weights that add up to 100 only in decimal pass.
    EXPECT_CODE(api().post("/touzi/zuhe/huice", {{"bd_list", {holding(11, 33.3), holding(12, 33.3), holding(13, 33.4)}}}),
                200);
}

// Weights are compared as the decimals the request spells: sums that are 100 in decimal pass
// (in binary 79.4 + 12.2 + 8.4 is a hair above it), and a sum a billionth above 100 does not.
TEST_P(IndexApiTest, BacktestWeightsAddUpAsTheDecimalsSent) {
    importWithCloses();
    // The weights are kept as text so that their spelling reaches the server unchanged; "1E2"
    // would lose its form if it went through a double first.
    struct Case {
        const char* weights;  // as they stand in the body
        std::string message;  // "" when the backtest is answered
    };
    const std::vector<Case> cases = {
        {"64.4, 35.6", ""},
        {"79.4, 12.2, 8.4", ""},
        {"1E2", ""},
        {"50.000000001, 50", "组合总比例超出100"},
        {"79.4, 12.2, 8.400000001", "组合总比例超出100"},
        {"100.000000001", "沪深300：比例必须在1-100之间"},
        {"0.999999999", "沪深300：比例必须在1-100之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weights);
        std::string holdings;
        std::istringstream weights(c.weights);
        // The weights go to bdids 11, 12 and 13 in turn, so a case can have three at most; a
        // fourth would be refused as an unknown index and not for its weight.
        long long bdid = 11;
        // std::ws skips the space after each comma, and the loop ends when the stream has no more
        // text. "64.4, 35.6" gives 64.4 to index 11 and 35.6 to index 12.
        for (std::string weight; std::getline(weights >> std::ws, weight, ',');) {
            holdings += (holdings.empty() ? "" : ",") + ("{\"bdid\":" + std::to_string(bdid++) + ",\"weight\":" + weight + "}");
        }
        // The body is put together by hand and sent as it stands; building it as json would write
        // the weights out anew from their binary values.
        const std::string body = R"({"begin_date":"2024-01-05","end_date":"","bd_list":[)" + holdings + "]}";
        const json answer = json::parse(api().send("POST", "/touzi/zuhe/huice", body, "application/json").body);
        EXPECT_CODE(answer, c.message.empty() ? 200 : 400);
        if (!c.message.empty()) {
            EXPECT_EQ(answer.at("message"), c.message);
        }
    }
}

TEST_P(IndexApiTest, ImportRefusesABadFileAndChangesNothing) {
    import(smallUniverse());
    // spoil edits a new copy of the small universe, so the cases do not affect each other.
    // Positions in the expected error lines count from 0 but are one higher than those spoil uses,
    // because a good entry is put in front afterwards: the oil index is 2 for spoil and 3 in the
    // message.
    struct Bad {
        const char* name;
        std::function<void(json&)> spoil;
        std::string named;  // what the error line must name
    };
    const std::vector<Bad> bad = {
        {"a bdid used twice", [](json& u) { u["indices"][2]["bdid"] = 11; }, "indices[3] (CL nymex): field \"bdid\""},
        {"a code and provider used twice",
         [](json& u) {
             // Both fields have to change: the entry's own provider is "gz", and the same code
             // under another provider would be a different index.
             u["indices"][1]["code"] = "000300";
             u["indices"][1]["provider"] = "zz";
         },
         "indices[2] (000300 zz): fields \"code\" and \"provider\""},
        {"no secid", [](json& u) { u["indices"][1].erase("secid"); }, "indices[2] (399006 gz): field \"secid\""},
        {"an unknown category", [](json& u) { u["indices"][0]["category"] = "crypto"; }, "field \"category\""},
        {"a figure as text", [](json& u) { u["indices"][0]["roe"] = "12"; }, "indices[1] (000300 zz): field \"roe\""},
        {"a constituent's weight as text",
         [](json& u) { u["indices"][0]["constituents"][1]["weight"] = "3"; },
         "indices[1] (000300 zz): constituents[1]: field \"weight\""},
        {"a fund without a code", [](json& u) { u["indices"][0]["funds"][0].erase("code"); },
         "indices[1] (000300 zz): funds[0]: field \"code\""},
        {"an industry above 100 %", [](json& u) { u["indices"][0]["hangye"][0]["value"] = 130; },
         "indices[1] (000300 zz): hangye[0]: field \"value\""},
        {"a control character in a name", [](json& u) { u["indices"][2]["name"] = "原\x01油"; }, "indices[3] (CL nymex): field \"name\""},
        {"101 constituents",
         [](json& u) {
             // The entry already has two constituents, so 99 more make 101.
             for (int i = 0; i < 99; ++i) {
                 u["indices"][0]["constituents"].push_back(constituent("x", std::to_string(i), 0.1));
             }
         },
         "indices[1] (000300 zz): field \"constituents\""},
        {"no indices", [](json& u) { u["indices"] = json::array(); }, "the file: field \"indices\""},
    };
    // Each bad file starts with a good new index, so that a partial import would show.
    const json fresh{{"bdid", 40}, {"code", "000001"}, {"provider", "zz"}, {"name", "上证指数"},
                     {"secid", "test.D"}, {"category", "broad"}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        json universe = smallUniverse();
        c.spoil(universe);
        // The case without indices has to stay empty: with the good entry added it would be a
        // valid file and would replace the universe.
        if (!universe["indices"].empty()) {
            universe["indices"].insert(universe["indices"].begin(), fresh);
        }
        const Outcome outcome = importText(universe.dump());
        // A timeout, reported as -1, passes here too, but not the checks of the error line below.
        EXPECT_NE(outcome.status, 0);
        // One line of the server's own; PostgreSQL may add notices of its own.
        const auto line = outcome.error.find("lanxi-server: ");
        // An ASSERT because substr would throw if the prefix were not found.
        ASSERT_NE(line, std::string::npos) << outcome.error;
        // Cuts out one line, from the prefix to the next line break. Without a line break the
        // length becomes larger than the text, and substr takes all that is left.
        const std::string own = outcome.error.substr(line, outcome.error.find('\n', line) - line);
        EXPECT_NE(own.find(c.named), std::string::npos) << own;
        EXPECT_NE(own.find("nothing was imported"), std::string::npos) << own;
    }
    // A file that cannot be parsed has no entry to name, so only the reason is checked.
    const Outcome notJson = importText("{\"indices\": [");
    EXPECT_NE(notJson.status, 0);
    EXPECT_NE(notJson.error.find("not valid JSON"), std::string::npos) << notJson.error;
    // Checked after all the refused files: the universe is still the first one, and bdid 40, the
    // good entry at the head of the spoiled files, is not in it.
    EXPECT_EQ(listed(), (std::vector<long long>{11, 12, 13}));
}

TEST_P(IndexApiTest, ReimportReplacesTheUniverse) {
    importWithCloses();
    json next = smallUniverse();
    // Takes out bdid 11, so position 0 on the next line is bdid 12, which keeps its bdid and gets
    // a new name.
    next["indices"].erase(0);
    next["indices"][0]["name"] = "创业板指数";
    // A new index under a new bdid that prices from "test.A", the security of the index just
    // removed.
    next["indices"].push_back({{"bdid", 30}, {"code", "000905"}, {"provider", "zz"}, {"name", "中证500"},
                               {"secid", "test.A"}, {"category", "broad"}});
    import(next);
    // The import replaces the whole universe: 11 is gone because the new file lacks it, and 30 has
    // come in.
    EXPECT_EQ(listed(), (std::vector<long long>{12, 13, 30}));
    EXPECT_CODE(api().get("/touzi/zhishu/get/000300/zz"), 404);
    const json cyb = api().get("/touzi/zhishu/get/399006/gz").at("data");
    EXPECT_EQ(cyb.at("info").at("name"), "创业板指数");
    // Closes belong to securities and stay: the new index prices from the old one's.
    EXPECT_EQ(api().get("/touzi/zhishu/get_shouyili/30").at("data").at("chart_data").at("huice_dates").size(), 4u);
}

LANXI_ON_BOTH_DATABASES(IndexApiTest);

} // namespace

// Bookkeeping accounts over HTTP on both databases: the form's checks, the list, the delete of an
// account with everything on it, and the figures of one or several merged accounts in each
// currency; and the account id text's grammar.

#include "jizhang_fixture.h"

#include "domain/account_ids.h"
#include "domain/refusal.h"
#include "seed/demo_user.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using nlohmann::json;

// Drives the account endpoints over HTTP and compares messages, list rows and figures with texts
// worked out by hand, then calls the account id parser directly. Each HTTP test makes its own
// accounts through the fixture's helpers and reads amounts back as strings, so a lost digit or a
// different rounding shows up. The same form body serves adding and updating, and today() supplies
// the latest opening date the form accepts. Where figures are converted between currencies the
// rates are fixed first, and the test of stored net assets changes to a staff user, waits for the
// jobs to settle and changes back before reading the list.
json accountForm(const std::string& name, const std::string& amount, const std::string& date,
                 const std::string& currency, const std::string& mark) {
    return {{"name", name}, {"init_amount", amount}, {"init_amount_date", date}, {"init_currency", currency}, {"mark", mark}};
}

// The server's today, as the local date of this machine.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Ten characters for a date such as 2024-01-02 and one for the terminating zero.
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class JizhangAccountsTest : public JizhangTest {};

TEST_P(JizhangAccountsTest, ChecksEveryFieldOnAddAndUpdate) {
    // Fifteen characters but 45 bytes in UTF-8. Accepting this name and refusing it with one more
    // character shows that the limit counts characters, not bytes.
    const std::string fifteen = "一二三四五六七八九十一二三四五";
    // Sits exactly on the remark's limit; the case that appends one more "m" has 101 characters
    // and is refused.
    const std::string hundred(100, 'm');
    const struct {
        json form;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {accountForm("", "1", "2024-01-02", "CNY", ""), "请输入账户名称"},
        {accountForm("   ", "1", "2024-01-02", "CNY", ""), "请输入账户名称"},
        {accountForm(fifteen + "六", "1", "2024-01-02", "CNY", ""), "账户名称不能超过15个字符"},
        {accountForm(fifteen, "1", "2024-01-02", "CNY", ""), nullptr},
        {accountForm("a", "", "2024-01-02", "CNY", ""), "请输入初始金额"},
        {accountForm("a", " ", "2024-01-02", "CNY", ""), "请输入初始金额"},
        {accountForm("a", "1e3", "2024-01-02", "CNY", ""), "初始金额不能使用科学计数法"},
        {accountForm("a", "12a", "2024-01-02", "CNY", ""), "初始金额只能是数字"},
        {accountForm("a", "1,000", "2024-01-02", "CNY", ""), "初始金额只能是数字"},
        {accountForm("a", "1.2345", "2024-01-02", "CNY", ""), "初始金额小数点不能超过3位"},
        {accountForm("a", "1000000000000000", "2024-01-02", "CNY", ""), "初始金额超出范围"},
        {accountForm("a", "-5.5", "2024-01-02", "CNY", ""), nullptr},  // an account that starts in debt
        {accountForm("a", "12.340", "2024-01-02", "CNY", ""), nullptr},
        {accountForm("a", "1", "2024-02-30", "CNY", ""), "初始日期应为 yyyy-MM-dd 格式的日期"},
        {accountForm("a", "1", "2024/01/02", "CNY", ""), "初始日期应为 yyyy-MM-dd 格式的日期"},
        {accountForm("a", "1", "2999-01-01", "CNY", ""), "初始日期不能晚于今天"},
        {accountForm("a", "1", today(), "CNY", ""), nullptr},
        {accountForm("a", "1", "2024-01-02", "EUR", ""), "初始货币只能是 CNY、USD 或 HKD"},
        {accountForm("a", "1", "2024-01-02", "cny", ""), "初始货币只能是 CNY、USD 或 HKD"},
        {accountForm("a", "1", "2024-01-02", "HKD", hundred), nullptr},
        {accountForm("a", "1", "2024-01-02", "USD", hundred + "m"), "账户备注不能超过100个字符"},
        {accountForm("a", "1", "2024-01-02", "USD", "第一行\n第二行"), nullptr},
    };
    // The update path needs an account that exists, or its replies would be about the id and not
    // about the form.
    const std::int64_t existing = addAccount("原账户", "1", "CNY");
    // The first element is spelled out as std::string so that both elements have one type, which
    // the braced list needs. Accepted forms create further accounts on the first path and
    // overwrite the same account on the second.
    for (const std::string& path : {std::string("/jizhang/accounts/add"), "/jizhang/accounts/update/" + std::to_string(existing)}) {
        for (const auto& c : cases) {
            const json reply = api().post(path, c.form);
            if (c.message == nullptr) {
                EXPECT_CODE(reply, 200) << path << ' ' << c.form.dump();
            } else {
                EXPECT_CODE(reply, 400) << path << ' ' << c.form.dump();
                EXPECT_EQ(reply.at("message"), c.message) << path << ' ' << c.form.dump();
            }
        }
    }
    // Amounts are texts, never JSON numbers a client may have rounded through a double.
    json numeric = accountForm("a", "1", "2024-01-02", "CNY", "");
    // Replaces just the type of one otherwise valid field, so the refusal can come from nothing
    // else.
    numeric["init_amount"] = 12.5;
    EXPECT_CODE(api().post("/jizhang/accounts/add", numeric), 400);
}

TEST_P(JizhangAccountsTest, ListsTheCallersAccountsOldestFirstWithTheirExactTexts) {
    const std::int64_t first = addAccount("现金", "0.1", "CNY");
    const std::int64_t second = addAccount("美股", "-20.50", "USD", "2023-12-31");
    // Eighteen significant digits, more than a double can reliably hold, so the text comes back
    // unchanged only if the amount is never passed through one.
    const std::int64_t third = addAccount("港股", "123456789012345.678", "HKD");
    // Changes the middle account, so the list also shows that an update leaves the order alone.
    // The amount "0.300" is expected back as "0.3".
    ASSERT_CODE(api().post("/jizhang/accounts/update/" + std::to_string(second),
                           accountForm("美股账户", "0.300", "2023-11-30", "USD", "备注")),
                200);

    json list = api().get("/jizhang/accounts");
    ASSERT_CODE(list, 200);
    // The net assets stored by the start-up run of the totals job, if it saw these accounts, are
    // ListsTheNetAssetsTheTotalsJobStored's.
    for (json& row : list.at("data")) {
        // Erasing a key that is absent does nothing, so the rows compare equal whether or not the
        // job has already stored figures.
        row.erase("jzc");
        row.erase("jzc_currency");
    }
    // Whole rows are compared, so a field added to the list's reply makes this fail until it is
    // entered here or erased above.
    const json expected = json::array({
        {{"id", first}, {"name", "现金"}, {"init_amount", "0.1"}, {"init_amount_date", "2024-01-02"},
         {"init_currency", "CNY"}, {"mark", ""}},
        {{"id", second}, {"name", "美股账户"}, {"init_amount", "0.3"}, {"init_amount_date", "2023-11-30"},
         {"init_currency", "USD"}, {"mark", "备注"}},
        {{"id", third}, {"name", "港股"}, {"init_amount", "123456789012345.678"}, {"init_amount_date", "2024-01-02"},
         {"init_currency", "HKD"}, {"mark", ""}},
    });
    EXPECT_EQ(list.at("data"), expected);

    // A user without accounts gets an empty array, neither null nor an error.
    loginOther();
    EXPECT_EQ(api().get("/jizhang/accounts").at("data"), json::array());
}

// The list shows the net assets the totals job last stored, in the account's own currency: they
// come with the job's next run, and stay as they were until the one after.
TEST_P(JizhangAccountsTest, ListsTheNetAssetsTheTotalsJobStored) {
    using namespace std::chrono_literals;
    // Opened with 0, so the net assets come from the two assets alone: 250000.5 − 50000 =
    // 200000.5.
    const std::int64_t account = addAccount("美股", "0", "USD");
    addOtherAsset(account, "房", "1", "250000.5", "USD");
    addOtherAsset(account, "房贷", "1", "-50000", "USD");
    // Requests the list afresh on each call and reads it as the current user, so it is of use only
    // while the account's owner is logged in.
    const auto listed = [&] { return api().get("/jizhang/accounts").at("data").at(0); };
    login(demoTelephone);  // staff, who may start a job and see the jobs' states
    ASSERT_CODE(api().post("/manage/account/update_total"), 200);
    // Looks at the state of every job, not just the one started here: a job that has never run or
    // is still running keeps the test waiting.
    const auto busy = [&] {
        const json status = api().post("/manage/dashbord").at("data").at("status");
        return std::any_of(status.begin(), status.end(), [](const json& text) {
            const std::string value = text;
            return value == "从未运行" || value.find("运行中") != std::string::npos;
        });
    };
    // The limit makes a job that never finishes fail the test instead of hanging it, and a steady
    // clock keeps changes of the system time out of the measurement.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    // The loop ends either when the jobs are idle or when time is up; asking once more tells the
    // two apart.
    ASSERT_FALSE(busy());
    actAsOwner();
    // With a default of "", a row without stored figures fails the comparison with a readable
    // message instead of throwing.
    EXPECT_EQ(listed().value("jzc", ""), "200000.5") << listed();
    EXPECT_EQ(listed().value("jzc_currency", ""), "USD");

    // Worked out afresh, the figure would now be 200100.5; seeing 200000.5 again shows that the
    // list reads the stored value.
    addOtherAsset(account, "车", "1", "100", "USD");
    EXPECT_EQ(listed().value("jzc", ""), "200000.5");
}

TEST_P(JizhangAccountsTest, DeletingAnAccountLeavesNothingOfItBehind) {
    // Both accounts get the same contents, so a delete that reaches too far shows on the one that
    // is kept.
    const std::int64_t doomed = addAccount("待删", "100", "CNY");
    const std::int64_t kept = addAccount("保留", "100", "CNY");
    for (const std::int64_t account : {doomed, kept}) {
        addOtherAsset(account, "房子", "1", "500", "CNY");
        addSecurity(account, "1.600028", "AStock", "100", "6.2");
        addTransfer(account, 1, "50", "CNY");
        addTransfer(account, 2, "20", "USD");
    }
    // The complete reply is kept, code and message included, and compared whole after the delete.
    const json keptBefore = api().get("/jizhang/accounts/get/" + std::to_string(kept));

    ASSERT_CODE(api().post("/jizhang/accounts/del", json::array({doomed})), 200);

    const json list = api().get("/jizhang/accounts").at("data");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("id"), kept);
    EXPECT_EQ(api().get("/jizhang/accounts/get/" + std::to_string(kept)), keptBefore);
    EXPECT_CODE(api().get("/jizhang/accounts/get/" + std::to_string(doomed)), 404);

    // Looked at in the database itself: no row of any table names the deleted account.
    for (const auto& [table, column] : {std::pair{"accounts", "id"}, {"assets", "account_id"}, {"transfers", "account_id"}}) {
        EXPECT_EQ(rowCount(table, column, doomed), 0) << table;
        // The kept account guards the check above: if the count looked at the wrong rows it would
        // find none here either, and the zero for the deleted account would prove nothing.
        EXPECT_GT(rowCount(table, column, kept), 0) << table;
    }
}

// The figures of a fixture with two currencies, liabilities and transfers both ways, at
// USD 7.2 and HKD 0.92 CNY, on accounts whose openings hold no cash. In CNY:
//   positive assets: 100 × 12.345 + 0.1 + 0.2 (CNY) = 1234.8
//                    200 × 350.5 HKD = 70100 HKD = 64492
//                    10 × 210.123 USD = 2101.23 USD = 15128.856
//   total = 80855.656                      → 80855.66
//   liabilities: 50000.5 + 300.25 USD (= 2161.8) = 52162.3 → 52162.30
//   jzc = 80855.656 − 52162.3 = 28693.356  → 28693.36
//   fzl = 52162.3 ÷ 80855.656 = 64.5128…%  → 64.51%
//   invested: openings 10000 + 1000 USD (7200) = 17200
//             in 5000 + 100 USD (720) + 250.75 USD (1805.4) = 7525.4
//             out 1200.5 + 50 HKD (46) = 1246.5
//             = 17200 + 7525.4 − 1246.5 = 23478.9
//   shouyi = 28693.356 − 23478.9 = 5214.456 → 5214.46
// In USD each CNY figure ÷ 7.2: total 11229.952…, zfz 7244.763…, jzc 3985.188…, shouyi 724.23.
// In HKD ÷ 0.92: total 87886.582…, zfz 56698.152…, jzc 31188.430…, shouyi 5667.886….
TEST_P(JizhangAccountsTest, ComputesTotalsAndProfitInEachCurrency) {
    // The expected texts below hold at these rates only, so they are set before any figure is
    // requested.
    fixRates();
    // The openings count as money invested but add nothing to the total, which is why 17200
    // appears in the profit's sum and not among the assets.
    const std::int64_t cny = addAccountWithoutCash("人民币户", "10000", "CNY");
    const std::int64_t usd = addAccountWithoutCash("美元户", "1000", "USD");
    addSecurity(cny, "1.600028", "AStock", "100", "12.345");
    addSecurity(cny, "116.00700", "HK", "200", "350.5");  // priced in HKD whatever the form says
    addOtherAsset(cny, "房贷", "1", "-50000.5", "CNY");
    addOtherAsset(cny, "零钱", "1", "0.1", "CNY");
    addOtherAsset(cny, "零钱", "1", "0.2", "CNY");
    addSecurity(usd, "105.AAPL", "UsStock", "10", "210.123");
    addOtherAsset(usd, "信用卡", "1", "-300.25", "USD");
    addTransfer(cny, 1, "5000", "CNY");
    addTransfer(cny, 2, "1200.5", "CNY");
    addTransfer(cny, 1, "100", "USD");
    addTransfer(usd, 1, "250.75", "USD");
    addTransfer(usd, 2, "50", "HKD");

    // The order of the ids matters: the first account leads the joined name and supplies the
    // currency used when the request names none.
    const std::string merged = std::to_string(cny) + "," + std::to_string(usd);
    const struct {
        std::string query;
        const char* total;
        const char* zfz;
        const char* jzc;
        const char* shouyi;
    } cases[] = {
        {"?currency=CNY", "80855.66", "52162.30", "28693.36", "5214.46"},
        {"?currency", "80855.66", "52162.30", "28693.36", "5214.46"},  // the first account's currency
        {"?currency=", "80855.66", "52162.30", "28693.36", "5214.46"},
        {"", "80855.66", "52162.30", "28693.36", "5214.46"},
        {"?currency=USD", "11229.95", "7244.76", "3985.19", "724.23"},
        {"?currency=HKD", "87886.58", "56698.15", "31188.43", "5667.89"},
    };
    for (const auto& c : cases) {
        const json reply = api().get("/jizhang/accounts/get/" + merged + c.query);
        ASSERT_CODE(reply, 200);
        const json& data = reply.at("data");
        EXPECT_EQ(data.at("name"), "人民币户+美元户");
        // Stays CNY even when the figures are requested in USD or HKD: it describes the first
        // account, not the currency of the reply.
        EXPECT_EQ(data.at("init_currency"), "CNY");
        EXPECT_EQ(data.at("total"), c.total) << c.query;
        // Liabilities are entered as negative prices and reported here as a positive sum.
        EXPECT_EQ(data.at("zfz"), c.zfz) << c.query;
        EXPECT_EQ(data.at("jzc"), c.jzc) << c.query;
        // A ratio of two amounts in the same currency, so one text fits all the cases.
        EXPECT_EQ(data.at("fzl"), "64.51%") << c.query;
        EXPECT_EQ(data.at("shouyi").at("shouyi"), c.shouyi) << c.query;
    }

    // The USD account alone, in its own currency: 2101.23 − 300.25 = 1800.98; fzl 300.25 ÷ 2101.23
    // = 14.289…%; invested 1000 + 250.75 − 50 HKD (46 CNY = 6.388… USD) = 1244.361…; profit 556.618….
    const json alone = api().get("/jizhang/accounts/get/" + std::to_string(usd) + "?currency").at("data");
    EXPECT_EQ(alone.at("name"), "美元户");
    EXPECT_EQ(alone.at("init_currency"), "USD");
    EXPECT_EQ(alone.at("total"), "2101.23");
    EXPECT_EQ(alone.at("zfz"), "300.25");
    EXPECT_EQ(alone.at("jzc"), "1800.98");
    EXPECT_EQ(alone.at("fzl"), "14.29%");
    EXPECT_EQ(alone.at("shouyi").at("shouyi"), "556.62");

    // Merged the other way round, the base currency is the USD account's.
    const json reversed = api().get("/jizhang/accounts/get/" + std::to_string(usd) + "," + std::to_string(cny)).at("data");
    EXPECT_EQ(reversed.at("name"), "美元户+人民币户");
    EXPECT_EQ(reversed.at("init_currency"), "USD");
    EXPECT_EQ(reversed.at("total"), "11229.95");

    // An empty currency falls back to the first account's, but an unsupported one is refused.
    EXPECT_CODE(api().get("/jizhang/accounts/get/" + merged + "?currency=EUR"), 400);
}

TEST_P(JizhangAccountsTest, AnAccountWithoutAssetsHasZeroFiguresAndExactProfit) {
    const std::int64_t account = addAccount("空账户", "0", "CNY");
    addTransfer(account, 1, "0.1", "CNY");
    addTransfer(account, 1, "0.2", "CNY");
    const json data = api().get("/jizhang/accounts/get/" + std::to_string(account)).at("data");
    EXPECT_EQ(data.at("total"), "0.00");
    EXPECT_EQ(data.at("zfz"), "0.00");
    EXPECT_EQ(data.at("jzc"), "0.00");
    EXPECT_EQ(data.at("fzl"), "0.00%");
    EXPECT_EQ(data.at("shouyi").at("shouyi"), "-0.30");
}

TEST_P(JizhangAccountsTest, FiguresTooLargeToComputeAreRefusedNotFailed) {
    const std::int64_t account = addAccount("巨额", "1", "CNY");
    // Fifteen nines multiplied by fifteen nines is about 10 to the power of 30. The asset can be
    // entered, but its value is beyond what the figures can be computed with, and the reader gets
    // a 400 with an explanation.
    addOtherAsset(account, "巨额", "999999999999999", "999999999999999", "CNY");
    const json reply = api().get("/jizhang/accounts/get/" + std::to_string(account));
    EXPECT_CODE(reply, 400);
    EXPECT_EQ(reply.at("message"), "账户金额过大，无法计算");
}

TEST_P(JizhangAccountsTest, RefusesMalformedAccountIdTexts) {
    const std::int64_t account = addAccount("账户", "1", "CNY");
    const std::string id = std::to_string(account);
    // The texts are built around an id that exists, so a lenient reading, for instance one that
    // stops at the ";" of id;1, would find the account and answer 200.
    for (const std::string& text : {id + ",," + id, "," + id, id + ",", std::string("abc"), "+" + id, "-" + id, id + "," + id,
                                    std::string("0"), std::string("99999999999999999999"), id + ";1", id + ".0"}) {
        EXPECT_CODE(api().get("/jizhang/accounts/get/" + text), 400) << text;
    }
}

LANXI_ON_BOTH_DATABASES(JizhangAccountsTest);

TEST(AccountIdsTest, ParsesOneOrSeveralIdsInOrder) {
    EXPECT_EQ(parseAccountIds("3"), (std::vector<std::int64_t>{3}));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(parseAccountIds("3,7,12"), (std::vector<std::int64_t>{3, 7, 12}));
    // The ids are not sorted, because the first one decides the default currency and the order of
    // the merged name.
    EXPECT_EQ(parseAccountIds("12,3"), (std::vector<std::int64_t>{12, 3}));
    // The largest value a signed 64-bit integer holds; the next number up is among the refused
    // texts of the test below.
    EXPECT_EQ(parseAccountIds("9223372036854775807"), (std::vector<std::int64_t>{9223372036854775807}));
}

TEST(AccountIdsTest, RefusesBlanksDuplicatesAndNonNumbers) {
    // Builds the ids 1 up to one more than the maximum. With a maximum of 3 that would be
    // "1,2,3,4": well formed and without duplicates, so the number of ids is the sole reason to
    // refuse it.
    std::string tooMany = "1";
    for (int id = 2; id <= static_cast<int>(maxMergedAccounts) + 1; ++id) {
        tooMany += "," + std::to_string(id);
    }
    for (const std::string text : {"", ",", "3,", ",3", "3,,7", " 3", "3 ", "3, 7", "+3", "-3", "0", "3,3", "7,3,7",
                                   "3a", "0x3", "3.0", "9223372036854775808", "99999999999999999999", "三"}) {
        // A try block instead of EXPECT_THROW, because the refusal's code is checked as well. A
        // text that is accepted reaches ADD_FAILURE, which records it and lets the remaining texts
        // run.
        try {
            parseAccountIds(text);
            ADD_FAILURE() << '"' << text << "\" was accepted";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.code(), 400) << text;
        }
    }
    EXPECT_THROW(parseAccountIds(tooMany), Refusal);
}

} // namespace

// Transfers over HTTP on both databases: the form's checks, the paged query newest first (by date,
// then id) with its page boundaries, date ranges and merged accounts, and deletes.

#include "jizhang_fixture.h"

#include <algorithm>
#include <set>

namespace {

using nlohmann::json;

// Records transfers through the API and checks what is accepted, how the listing is ordered and
// paged, and how deletes behave. Paging works by handing the last id received back as last_id,
// which allPages repeats until has_next is false; the other tests call page directly. Dates decide
// the order before ids do, so entry order and listing order can differ. transferForm takes the
// type and the mark as json so that values of the wrong type, and null, can be sent too.
json transferForm(const std::string& account, const json& changeType, const std::string& amount,
                  const std::string& currency, const std::string& date, const json& mark) {
    return {{"account_id", account}, {"change_type", changeType}, {"amount", amount},
            {"currency", currency},  {"create_time", date},       {"mark", mark}};
}

class JizhangTransferTest : public JizhangTest {
protected:
    // A last_id of 0 asks for the first page. The default dates are wide enough to take in every
    // transfer entered here. The accounts are given as one id or several joined by commas.
    json page(const std::string& accounts, std::int64_t lastId, const std::string& begin = "2000-01-01",
              const std::string& end = "2999-12-31") {
        return api().post("/jizhang/transfer/query",
                          {{"account_id", accounts}, {"last_id", lastId}, {"begin_date", begin}, {"end_date", end}});
    }

    // Every page of the query in turn; the ids in the order listed.
    std::vector<std::int64_t> allPages(const std::string& accounts, std::vector<std::size_t>& pageSizes) {
        std::vector<std::int64_t> ids;
        // The loop has no condition of its own; it ends by the return inside.
        for (std::int64_t lastId = 0;;) {
            const json reply = page(accounts, lastId);
            EXPECT_CODE(reply, 200);
            for (const json& row : reply.at("data")) {
                ids.push_back(row.at("id"));
            }
            // Sizes are appended, so the caller passes an empty vector. The count also serves as a
            // brake: after six pages the loop stops, and a server that kept answering has_next
            // would fail the comparison instead of hanging the test.
            pageSizes.push_back(reply.at("data").size());
            if (!reply.at("has_next").get<bool>() || pageSizes.size() > 5) {
                return ids;
            }
            // The last row listed is where the next page goes on from, even if its id is not the
            // smallest seen so far.
            lastId = ids.back();
        }
    }
};

TEST_P(JizhangTransferTest, ChecksEveryField) {
    const std::string account = std::to_string(addAccount("账户", "0", "CNY"));
    const std::string other = std::to_string(addAccount("另一个", "0", "CNY"));
    // The two accepted forms sit on the limits: three decimals, the smallest amount above zero and
    // a null mark. Each refused form departs from a valid one in a single field, so the message
    // expected can only come from that field's check.
    const struct {
        json form;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {transferForm(account, 1, "12.345", "CNY", "2024-01-02", "工资"), nullptr},
        {transferForm(account, 2, "0.001", "USD", "2024-01-02", nullptr), nullptr},
        {transferForm(account + "," + other, 1, "1", "CNY", "2024-01-02", ""), "请选择单个账户进行转入转出"},
        {transferForm(account, 0, "1", "CNY", "2024-01-02", ""), "转账类型只能是 1（转入）或 2（转出）"},
        {transferForm(account, 3, "1", "CNY", "2024-01-02", ""), "转账类型只能是 1（转入）或 2（转出）"},
        {transferForm(account, "1", "1", "CNY", "2024-01-02", ""), "字段 change_type 应为整数"},
        {transferForm(account, 1, "", "CNY", "2024-01-02", ""), "请输入金额"},
        {transferForm(account, 1, "0", "CNY", "2024-01-02", ""), "金额必须大于0"},
        {transferForm(account, 1, "-50", "CNY", "2024-01-02", ""), "金额必须大于0"},
        {transferForm(account, 1, "1e3", "CNY", "2024-01-02", ""), "金额不能使用科学计数法"},
        {transferForm(account, 1, "12a", "CNY", "2024-01-02", ""), "金额只能是数字"},
        {transferForm(account, 1, "12.3456", "CNY", "2024-01-02", ""), "金额小数点不能超过3位"},
        {transferForm(account, 1, "1", "JPY", "2024-01-02", ""), "货币只能是 CNY、USD 或 HKD"},
        {transferForm(account, 1, "1", "CNY", "2024-13-01", ""), "日期应为 yyyy-MM-dd 格式的日期"},
        {transferForm(account, 1, "1", "CNY", "", ""), "日期应为 yyyy-MM-dd 格式的日期"},
        {transferForm(account, 1, "1", "CNY", "2024-01-02", std::string(101, 'm')), "备注不能超过100个字符"},
    };
    for (const auto& c : cases) {
        const json reply = api().post("/jizhang/transfer/add", c.form);
        if (c.message == nullptr) {
            EXPECT_CODE(reply, 200) << c.form.dump();
        } else {
            EXPECT_CODE(reply, 400) << c.form.dump();
            EXPECT_EQ(reply.at("message"), c.message) << c.form.dump();
        }
    }
    // Two rows in total show that no refused form was stored. They share a date, so the one added
    // second comes first.
    const json listed = page(account, 0).at("data");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].at("amount"), "0.001");
    EXPECT_EQ(listed[0].at("change_type"), 2);
    // The null mark is read back as an empty string.
    EXPECT_EQ(listed[0].at("mark"), "");
    EXPECT_EQ(listed[1].at("amount"), "12.345");
    EXPECT_EQ(listed[1].at("currency"), "CNY");
    EXPECT_EQ(listed[1].at("create_time"), "2024-01-02");
    EXPECT_EQ(listed[1].at("mark"), "工资");
}

TEST_P(JizhangTransferTest, PagesTwentyAtATimeNewestFirst) {
    // The counts lie on the page boundary. Exactly 20 must give one page and 40 exactly two, so
    // has_next has to be false after a full last page; with no rows there is still one page, of
    // size 0.
    const struct {
        std::size_t count;
        std::vector<std::size_t> pageSizes;
    } cases[] = {{0, {0}}, {20, {20}}, {21, {20, 1}}, {40, {20, 20}}};
    for (const auto& c : cases) {
        // A new account per count keeps the rows of earlier cases out of the listing.
        const std::int64_t account = addAccount("账户" + std::to_string(c.count), "0", "CNY");
        std::vector<std::int64_t> added;
        for (std::size_t i = 0; i < c.count; ++i) {
            added.push_back(addTransfer(account, 1, std::to_string(i + 1), "CNY"));
        }
        std::vector<std::size_t> sizes;
        const std::vector<std::int64_t> listed = allPages(std::to_string(account), sizes);
        // All rows carry the default date, so only the ids order them, and the listing is the
        // order of entry reversed.
        EXPECT_EQ(listed, std::vector<std::int64_t>(added.rbegin(), added.rend())) << c.count;
        EXPECT_EQ(sizes, c.pageSizes) << c.count;
    }
}

TEST_P(JizhangTransferTest, QueriesADateRangeAcrossMergedAccounts) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "CNY");
    // The dates lie just outside and exactly on the range asked for below, alternating between the
    // two accounts.
    const std::int64_t early = addTransfer(first, 1, "1", "CNY", "2024-01-01");
    const std::int64_t inside = addTransfer(second, 2, "2", "CNY", "2024-02-01");
    const std::int64_t lastDay = addTransfer(first, 1, "3", "CNY", "2024-02-29");
    const std::int64_t late = addTransfer(second, 1, "4", "CNY", "2024-03-01");
    const std::string merged = std::to_string(first) + "," + std::to_string(second);

    const auto ids = [](const json& reply) {
        std::vector<std::int64_t> out;
        for (const json& row : reply.at("data")) {
            out.push_back(row.at("id"));
        }
        return out;
    };
    // Both ends of the range are inclusive: 2024-02-01 and 2024-02-29 are listed, while 2024-03-01
    // is not.
    EXPECT_EQ(ids(page(merged, 0, "2024-02-01", "2024-02-29")), (std::vector<std::int64_t>{lastDay, inside}));
    EXPECT_EQ(ids(page(merged, 0)), (std::vector<std::int64_t>{late, lastDay, inside, early}));
    // Going on after lastDay, a row of the first account, still yields the second account's row:
    // the position applies to the merged list, not to one account.
    EXPECT_EQ(ids(page(merged, lastDay)), (std::vector<std::int64_t>{inside, early}));
    EXPECT_EQ(ids(page(std::to_string(second), 0)), (std::vector<std::int64_t>{late, inside}));
    // A begin after the end is answered as asked: with nothing.
    EXPECT_EQ(ids(page(merged, 0, "2024-03-01", "2024-01-01")), std::vector<std::int64_t>{});
    // Open ends.
    EXPECT_EQ(ids(api().post("/jizhang/transfer/query", {{"account_id", merged}, {"last_id", 0}})).size(), 4u);
    // The month and day lack their leading zero and the end is empty; leaving the dates out, as
    // above, is the way to have open ends. A negative last_id is refused as well.
    EXPECT_CODE(page(merged, 0, "2024-1-1", ""), 400);
    EXPECT_CODE(page(merged, -1), 400);
}

// Listed by date, newest first, then by id: a transfer recorded late for an earlier day takes
// that day's place. Paging goes on from the last row listed, also when a page ends inside a day
// and across merged accounts; from a transfer deleted since there is nothing to go on from.
TEST_P(JizhangTransferTest, ListsByDateThenIdAcrossPages) {
    const std::int64_t first = addAccount("甲", "0", "CNY");
    const std::int64_t second = addAccount("乙", "0", "CNY");
    const std::string merged = std::to_string(first) + "," + std::to_string(second);
    // Four days entered in a scrambled order: 6 + 6 + 7 rows fill a page up to 2024-03-01's first.
    const std::string days[] = {"2024-03-02", "2024-03-01", "2024-03-04", "2024-03-03"};
    std::vector<std::pair<std::string, std::int64_t>> added;  // date, id
    for (int i = 0; i < 26; ++i) {
        // Of 26 transfers, two days get 7 and two get 6. 2024-03-04, 03-03 and 03-02 hold 6 + 6 +
        // 7 = 19, so the twentieth row is the newest of 03-01 and the page ends inside that day.
        const std::string& date = days[i % 4];
        added.emplace_back(date, addTransfer(i % 3 == 0 ? first : second, 1, std::to_string(i + 1), "CNY", date));
    }
    // Sorting through reverse iterators puts the largest pair first: latest date, then highest id.
    // Comparing dates as text works because yyyy-MM-dd has a fixed width.
    std::sort(added.rbegin(), added.rend());
    std::vector<std::int64_t> expected;
    for (const auto& [date, id] : added) {
        expected.push_back(id);
    }
    std::vector<std::size_t> sizes;
    EXPECT_EQ(allPages(merged, sizes), expected);
    // The second page holds the other 6 of 2024-03-01's 7 rows, none repeated or skipped.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 6}));

    // Index 19 is the last row of the first page, the very id a client would send next. Once it is
    // deleted, the query answers 200 with an empty page instead of starting over or failing.
    const std::int64_t gone = expected[19];
    ASSERT_CODE(api().post("/jizhang/transfer/del", json::array({gone})), 200);
    const json after = page(merged, gone);
    EXPECT_CODE(after, 200);
    EXPECT_EQ(after.at("data"), json::array());
    EXPECT_FALSE(after.at("has_next").get<bool>());
}

TEST_P(JizhangTransferTest, DeletesTransfersAllOrNothing) {
    const std::int64_t account = addAccount("账户", "0", "CNY");
    // The first transfer is deleted right away, so its id is one that existed but no longer does;
    // the mixed request below relies on that.
    const std::int64_t first = addTransfer(account, 1, "1", "CNY");
    const std::int64_t second = addTransfer(account, 1, "2", "CNY");
    ASSERT_CODE(api().post("/jizhang/transfer/del", json::array({first})), 200);
    EXPECT_EQ(page(std::to_string(account), 0).at("data").size(), 1u);
    // One id that is not there: nothing is deleted.
    EXPECT_CODE(api().post("/jizhang/transfer/del", json::array({second, first})), 404);
    // The valid id was sent ahead of the deleted one, so a delete done one by one would already
    // have removed it.
    EXPECT_EQ(page(std::to_string(account), 0).at("data").size(), 1u);
    // Bodies refused for their form alone: no ids, an id as text, an id of 0, the same id twice,
    // and an object instead of an array. Three of them name or contain the transfer that still
    // exists, and the count at the end shows it survived.
    for (const json& body : {json::array(), json::array({"1"}), json::array({0}), json::array({second, second}),
                             json{{"id", second}}}) {
        EXPECT_CODE(api().post("/jizhang/transfer/del", body), 400) << body.dump();
    }
    EXPECT_EQ(page(std::to_string(account), 0).at("data").size(), 1u);
}

// Runs each test above for the fixture's database parameter, so ordering and paging have to come
// out the same on both.
LANXI_ON_BOTH_DATABASES(JizhangTransferTest);

} // namespace

#pragma once

// What the bookkeeping tests share: a logged-in user with helpers that enter accounts, assets
// and transfers through the API and insist that each is accepted.

#include "outside_sql.h"
#include "server_test_base.h"

#include "store/database.h"

#include <cstdint>
#include <string>

class JizhangTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        owner_ = login("13700000011").at("access_token");
    }

    // Logs in as a second user and returns their token; api() then carries it.
    std::string loginOther() { return login("13700000022").at("access_token"); }
    void actAsOwner() { useToken(owner_); }

    std::int64_t addAccount(const std::string& name, const std::string& amount, const std::string& currency,
                            const std::string& date = "2024-01-02") {
        return accepted(api().post("/jizhang/accounts/add", {{"name", name},
                                                             {"init_amount", amount},
                                                             {"init_amount_date", date},
                                                             {"init_currency", currency},
                                                             {"mark", ""}}));
    }

    // An account as those kept from before an opening amount was the account's cash: the opening
    // counts as invested, with nothing held for it.
    std::int64_t addAccountWithoutCash(const std::string& name, const std::string& amount, const std::string& currency) {
        const std::int64_t account = addAccount(name, amount, currency);
        executeOutside(server().databaseUrl(), "DELETE FROM assets WHERE account_id = " + std::to_string(account));
        return account;
    }

    // An other asset (item_type 0): a price the owner types, negative for a debt.
    std::int64_t addOtherAsset(std::int64_t account, const std::string& name, const std::string& num,
                               const std::string& price, const std::string& currency) {
        return accepted(api().post("/jizhang/assets/add", otherAsset(std::to_string(account), name, num, price, currency)));
    }

    // A financial asset (item_type 1) of the security `quoteId`; its currency follows the market.
    std::int64_t addSecurity(std::int64_t account, const std::string& quoteId, const std::string& classify,
                             const std::string& num, const std::string& price) {
        return accepted(api().post("/jizhang/assets/add", security(std::to_string(account), quoteId, classify, num, price)));
    }

    std::int64_t addTransfer(std::int64_t account, int changeType, const std::string& amount,
                             const std::string& currency, const std::string& date = "2024-03-04") {
        return accepted(api().post("/jizhang/transfer/add", {{"account_id", std::to_string(account)},
                                                             {"change_type", changeType},
                                                             {"amount", amount},
                                                             {"currency", currency},
                                                             {"create_time", date},
                                                             {"mark", ""}}));
    }

    static nlohmann::json otherAsset(const std::string& account, const std::string& name, const std::string& num,
                                     const std::string& price, const std::string& currency) {
        return {{"account_id", account}, {"s_code", "-"},     {"name", name},
                {"num", num},            {"item_type", 0},    {"currency", currency},
                {"price", price},        {"finance_data", nlohmann::json::object()},
                {"tag_ids", nlohmann::json::array()}};
    }

    static nlohmann::json security(const std::string& account, const std::string& quoteId, const std::string& classify,
                                   const std::string& num, const std::string& price) {
        const std::string code = quoteId.substr(quoteId.find('.') + 1);
        return {{"account_id", account},
                {"s_code", code},
                {"name", "证券" + code},
                {"num", num},
                {"item_type", 1},
                {"currency", "CNY"},
                {"price", price},
                {"finance_data",
                 {{"Name", "证券" + code}, {"Code", code}, {"QuoteID", quoteId}, {"SecurityTypeName", "股票"},
                  {"Classify", classify}}},
                {"tag_ids", nlohmann::json::array()}};
    }

    // Rates into CNY dated after any day the FX job could store, so that every total in a test
    // uses these: USD 7.2 and HKD 0.92.
    void fixRates() {
        executeOutside(server().databaseUrl(),
                       "INSERT INTO fx_rates (rate_date, currency, cny_per_unit) VALUES ('2999-01-01', 'USD', '7.2'),"
                       " ('2999-01-01', 'HKD', '0.92')");
    }

    // The rows of `table` whose `column` is `value`, or all its rows, read in the database itself.
    long long rowCount(const std::string& table, const std::string& column = "", std::int64_t value = 0) {
        Database database(server().databaseUrl(), 1);
        return database.run([&](Session& session) {
            long long count = 0;
            const long long bound = value;
            if (column.empty()) {
                session.sql() << "SELECT COUNT(*) FROM " + table, soci::into(count);
            } else {
                session.sql() << "SELECT COUNT(*) FROM " + table + " WHERE " + column + " = :v", soci::use(bound),
                    soci::into(count);
            }
            return count;
        });
    }

private:
    static std::int64_t accepted(const nlohmann::json& reply) {
        if (reply.at("code") != 200) {
            throw std::runtime_error("refused: " + reply.dump());
        }
        return reply.at("data").at("id").get<std::int64_t>();
    }

    std::string owner_;
};

/*
 * Turns HTTP requests about the caller's accounts into calls on the stores, and store results into
 * JSON replies. Ids arriving in a path or body are first resolved by callerAccounts, and the store
 * is then called with the caller's id as well. Bodies pass the shared form checks, which end in a
 * Refusal, so a bad field stops a request before its write. Listing joins accounts to totals
 * already stored, whereas the summary works its figures out afresh.
 */
#include "api/jizhang_accounts_api.h"

#include "api/jizhang_request.h"
#include "domain/account_totals.h"
#include "domain/clock.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"

#include <stdexcept>

namespace {

using nlohmann::json;

constexpr std::size_t nameMax = 15;
constexpr std::size_t markMax = 100;

// The values fill AccountFields by position, so their order must follow its declaration. Braced
// initialisers run left to right, so a body with several bad fields is refused for the first in
// this order.
AccountFields accountFields(const Request& request, std::int64_t now) {
    const JizhangBody body(request.body);
    return AccountFields{
        formName(body.text("name"), "账户名称", nameMax),
        formDecimal(body.text("init_amount"), "初始金额", storedDecimals),
        formDate(body.text("init_amount_date"), "初始日期", now, true),
        formCurrency(body.text("init_currency"), "初始货币"),
        formRemark(body.remark("mark"), "账户备注", markMax),
    };
}

json accountJson(const Account& account) {
    const AccountFields& fields = account.fields;
    return {{"id", account.id},
            {"name", fields.name},
            {"init_amount", fields.initAmount.exact()},
            {"init_amount_date", fields.initAmountDate},
            {"init_currency", fields.initCurrency},
            {"mark", fields.mark}};
}

// The requested currency; the bare key or an empty value means the first account's.
std::string summaryCurrency(const Request& request, const Account& first) {
    const auto found = request.query.find("currency");
    if (found == request.query.end() || found->second.empty()) {
        return first.fields.initCurrency;
    }
    // The query text goes through the same currency check as the form's field.
    return formCurrency(found->second, "货币");
}

} // namespace

// Each handler captures `this`, so this object must outlive the router's use of the routes.
void JizhangAccountsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/accounts";
    router.add("GET", base, [this](const Request& r) { return list(r); }, loggedIn);
    router.add("POST", base + "/add", [this](const Request& r) { return add(r); }, loggedIn);
    router.add("POST", base + "/update/:id", [this](const Request& r) { return update(r); }, loggedIn);
    router.add("POST", base + "/del", [this](const Request& r) { return remove(r); }, loggedIn);
    router.add("GET", base + "/get/:ids", [this](const Request& r) { return summary(r); }, loggedIn);
}

Reply JizhangAccountsApi::add(const Request& request) {
    // The quota is handed to the store with the new row; nothing is counted here.
    const std::int64_t id = accounts_.add(callerId(request), accountFields(request, clock_.now()), clock_.now(),
                                          quotas_.accountsPerUser);
    return Reply::ok({{"id", id}});
}

Reply JizhangAccountsApi::update(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("id"));
    // The id in the path may be a merged text naming several accounts, which one set of fields
    // cannot edit.
    if (named.size() != 1) {
        throw Refusal(400, "请选择单个账户进行修改");
    }
    // The account was found above, so false here means it went in between.
    if (!accounts_.update(callerId(request), named.front().id, accountFields(request, clock_.now()))) {
        throw Refusal(404, "账户不存在");
    }
    return Reply::ok();
}

Reply JizhangAccountsApi::remove(const Request& request) {
    const std::vector<Account> named =
        callerAccounts(accounts_, request, idArray(request.body, Quota::idsPerRequest, quotas_));
    // A concurrent delete of the same account finds it gone.
    if (!accounts_.remove(callerId(request), idsOf(named))) {
        throw Refusal(404, "账户不存在");
    }
    return Reply::ok();
}

// With the net assets the totals job last stored (`jzc` in `jzc_currency`); an account it has not
// done yet has neither.
Reply JizhangAccountsApi::list(const Request& request) {
    // Totals are keyed by account id. One left without a matching account is simply never looked
    // up.
    const std::map<std::int64_t, StoredTotal> totals = totals_.ofUser(callerId(request));
    json rows = json::array();
    for (const Account& account : accounts_.list(callerId(request))) {
        json row = accountJson(account);
        if (const auto stored = totals.find(account.id); stored != totals.end()) {
            row["jzc"] = stored->second.netAssets.exact();
            row["jzc_currency"] = stored->second.currency;
        }
        rows.push_back(std::move(row));
    }
    return Reply::ok(std::move(rows));
}

Reply JizhangAccountsApi::summary(const Request& request) {
    const std::vector<Account> named = callerAccounts(accounts_, request, request.params.at("ids"));
    // front() needs at least one account, so this relies on callerAccounts refusing rather than
    // returning an empty list.
    const std::string currency = summaryCurrency(request, named.front());

    std::string name;
    for (const Account& account : named) {
        // The sign goes in front of every name but the first: accounts A, B and C give "A", "A+B",
        // then "A+B+C".
        name += (name.empty() ? "" : "+") + account.fields.name;
    }
    AccountTotals totals;
    try {
        totals = AccountFigures(assets_, transfers_, fxRates_).totals(callerId(request), named, currency);
    } catch (const std::overflow_error&) {
        // Quantities and prices each fit, but a product or sum of absurd ones need not.
        throw Refusal(400, "账户金额过大，无法计算");
    }
    // init_currency stays the first account's own even when another was asked for: a USD account
    // read with currency=CNY replies USD there and CNY under currency.
    return Reply::ok({{"name", name},
                      {"init_currency", named.front().fields.initCurrency},
                      {"currency", currency},
                      {"total", totals.total},
                      {"zfz", totals.zfz},
                      {"jzc", totals.jzc},
                      {"fzl", totals.fzl},
                      {"shouyi", {{"shouyi", totals.shouyi}}}});
}

/*
 * Records cash transfers on the caller's accounts, lists them page by page and deletes them. Each
 * handler turns the request body into checked values, passes them with the caller's id to the
 * transfer store and shapes the reply. Adding and querying first resolve the named accounts
 * through callerAccounts, while deleting works from transfer ids alone. A failed check throws a
 * Refusal before the store is called, so a half-checked transfer is not written.
 */
#include "api/jizhang_transfer_api.h"

#include "api/jizhang_request.h"
#include "domain/clock.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/account_store.h"
#include "store/transfer_store.h"

namespace {

using nlohmann::json;

constexpr std::size_t pageSize = 20;
constexpr std::size_t markMax = 100;
// Clients send and receive these numbers as change_type, and the refusal text in add spells them
// out, so all of them change together.
constexpr int transferIn = 1;
constexpr int transferOut = 2;

// The field names are the ones add reads, so a listed transfer has the shape of a submitted one
// plus its id.
json transferJson(const Transfer& transfer) {
    const TransferFields& fields = transfer.fields;
    return {{"id", transfer.id},
            {"account_id", fields.accountId},
            {"change_type", fields.changeType},
            {"amount", fields.amount.exact()},
            {"currency", fields.currency},
            {"create_time", fields.createTime},
            {"mark", fields.mark}};
}

// A query's range end: absent or "" for an open end.
std::string rangeEnd(const JizhangBody& body, const std::string& name, std::int64_t now) {
    const std::string text = body.has(name) ? body.text(name) : std::string();
    return text.empty() ? text : formDate(text, name, now, false);
}

} // namespace

void JizhangTransferApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/transfer";
    router.add("POST", base + "/add", [this](const Request& r) { return add(r); }, loggedIn);
    router.add("POST", base + "/query", [this](const Request& r) { return query(r); }, loggedIn);
    router.add("POST", base + "/del", [this](const Request& r) { return remove(r); }, loggedIn);
}

Reply JizhangTransferApi::add(const Request& request) {
    const JizhangBody body(request.body);
    const std::vector<Account> named = callerAccounts(accounts_, request, body.accountIdText("account_id"));
    // The field can name several accounts, but a transfer belongs to one. This also keeps front()
    // below from being called on an empty list.
    if (named.size() != 1) {
        throw Refusal(400, "请选择单个账户进行转入转出");
    }
    TransferFields fields;
    fields.accountId = named.front().id;
    const long long changeType = body.integer("change_type");
    if (changeType != transferIn && changeType != transferOut) {
        throw Refusal(400, "转账类型只能是 1（转入）或 2（转出）");
    }
    // The range check came first, on the wide type: 4294967297 is refused above, where narrowing
    // it first could have turned it into 1.
    fields.changeType = static_cast<int>(changeType);
    fields.amount = formDecimal(body.text("amount"), "金额", storedDecimals);
    // Zero and negative amounts are refused, so the direction is carried by change_type alone.
    if (!fields.amount.isPositive()) {
        throw Refusal(400, "金额必须大于0");
    }
    fields.currency = formCurrency(body.text("currency"), "货币");
    fields.createTime = formDate(body.text("create_time"), "日期", clock_.now(), false);
    fields.mark = formRemark(body.remark("mark"), "备注", markMax);
    return Reply::ok({{"id", transfers_.add(callerId(request), fields, clock_.now(), quotas_.transfersPerAccount)}});
}

Reply JizhangTransferApi::query(const Request& request) {
    const JizhangBody body(request.body);
    const std::vector<Account> named = callerAccounts(accounts_, request, body.accountIdText("account_id"));
    TransferQuery wanted;
    wanted.accountIds = idsOf(named);
    // An absent last_id becomes 0, so sending 0 asks for the same page as sending none.
    wanted.beforeId = body.has("last_id") ? body.integer("last_id") : 0;
    if (wanted.beforeId < 0) {
        throw Refusal(400, "last_id 应为非负整数");
    }
    wanted.beginDate = rangeEnd(body, "begin_date", clock_.now());
    wanted.endDate = rangeEnd(body, "end_date", clock_.now());
    wanted.limit = pageSize + 1;  // one more tells whether a next page exists
    std::vector<Transfer> rows = transfers_.page(callerId(request), wanted);
    // With 21 rows fetched there is a next page and the last row is dropped below; with exactly 20
    // there is none.
    const bool hasNext = rows.size() > pageSize;
    // The minimum keeps resize from growing a short page: 7 rows would otherwise be padded with 13
    // empty transfers.
    rows.resize(std::min(rows.size(), pageSize));
    json data = json::array();
    for (const Transfer& transfer : rows) {
        data.push_back(transferJson(transfer));
    }
    Reply reply = Reply::ok(std::move(data));
    reply.hasNext = hasNext;
    return reply;
}

Reply JizhangTransferApi::remove(const Request& request) {
    if (!transfers_.remove(callerId(request), idArray(request.body, Quota::idsPerRequest, quotas_))) {
        throw Refusal(404, "转账记录不存在");
    }
    return Reply::ok();
}

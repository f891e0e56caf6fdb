/*
 * Turns the raw parts of a bookkeeping request into checked values, and stops at the first bad one
 * by throwing a Refusal with a status and message. A handler wraps the body in JizhangBody, passes
 * the account id text it read to callerAccounts, and works on with the accounts returned.
 * Ownership rests on the request's caller, so ids sent by the client only choose among that user's
 * own accounts. The form checks take texts already read from the body and know the field only by
 * its label.
 */
#include "api/jizhang_request.h"

#include "domain/account_ids.h"
#include "domain/calendar_date.h"
#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/request.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

using nlohmann::json;

// Needs a request whose caller is set, which is why the routes that lead here are registered with
// needsLogin.
std::int64_t callerId(const Request& request) {
    return request.caller.value().userId;
}

std::vector<Account> callerAccounts(const AccountStore& accounts, const Request& request, std::string_view idText) {
    return callerAccounts(accounts, request, parseAccountIds(idText));
}

// Loads the caller's accounts once and looks each id up in that map, so a single foreign id
// refuses the whole request. No ids give an empty list.
std::vector<Account> callerAccounts(const AccountStore& accounts, const Request& request,
                                    const std::vector<std::int64_t>& ids) {
    std::unordered_map<std::int64_t, Account> own;
    for (Account& account : accounts.list(callerId(request))) {
        own.emplace(account.id, std::move(account));
    }
    std::vector<Account> named;
    for (const std::int64_t id : ids) {
        const auto found = own.find(id);
        if (found == own.end()) {
            throw Refusal(404, "账户不存在");
        }
        // Copied, not moved, so an id given twice yields the full account both times.
        named.push_back(found->second);
    }
    return named;
}

std::vector<std::int64_t> idsOf(const std::vector<Account>& accounts) {
    std::vector<std::int64_t> ids;
    for (const Account& account : accounts) {
        ids.push_back(account.id);
    }
    return ids;
}

// An empty id list passes, whatever is held.
void refuseUnheldAssets(const std::vector<std::int64_t>& ids, const std::vector<Asset>& held) {
    std::unordered_set<std::int64_t> heldIds;
    for (const Asset& asset : held) {
        heldIds.insert(asset.id);
    }
    if (!std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) { return heldIds.contains(id); })) {
        throw Refusal(404, "资产不存在");
    }
}

JizhangBody::JizhangBody(const std::string& body) : texts_(body) {}

// Folds an absent field and a JSON null into nullptr, so the getters built on it treat both alike.
// The pointer leads into the parsed body and must not outlive this object.
const json* JizhangBody::field(const std::string& name) const {
    const json& object = texts_.object();
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string JizhangBody::text(const std::string& name) const {
    return texts_.text(name);
}

std::string JizhangBody::remark(const std::string& name) const {
    return field(name) == nullptr ? std::string() : texts_.multiLineText(name);
}

long long JizhangBody::integer(const std::string& name) const {
    const json* value = field(name);
    if (value == nullptr) {
        throw Refusal(400, "缺少字段 " + name);
    }
    // 3.0 is refused too, since the parser keeps it as a floating-point number.
    if (!value->is_number_integer()) {
        throw Refusal(400, "字段 " + name + " 应为整数");
    }
    return value->get<long long>();
}

std::string JizhangBody::accountIdText(const std::string& name) const {
    const json* value = field(name);
    // The parser stores 3 as unsigned, which becomes "3"; a negative or fractional number falls
    // through to text() like any other value.
    if (value != nullptr && value->is_number_unsigned()) {
        return std::to_string(value->get<unsigned long long>());
    }
    return text(name);
}

json JizhangBody::object(const std::string& name) const {
    const json* value = field(name);
    if (value == nullptr) {
        return json::object();
    }
    if (!value->is_object()) {
        throw Refusal(400, "字段 " + name + " 应为对象");
    }
    return *value;
}

json JizhangBody::array(const std::string& name) const {
    const json* value = field(name);
    if (value == nullptr) {
        return json::array();
    }
    if (!value->is_array()) {
        throw Refusal(400, "字段 " + name + " 应为列表");
    }
    return *value;
}

std::vector<std::int64_t> idArray(const std::string& body, Quota quota, const Quotas& quotas) {
    const json ids = parseRequestJson(body);
    if (ids.is_discarded() || !ids.is_array() || ids.empty()) {
        throw Refusal(400, "请求内容应为编号列表");
    }
    // The length is checked before the loop, so an overlong list is refused before its entries are
    // read.
    checkListLength(ids.size(), quota, quotas);
    std::vector<std::int64_t> result;
    for (const json& id : ids) {
        // -1 and 1.5 are not unsigned, and the upper bound keeps the cast below from wrapping to a
        // negative id.
        if (!id.is_number_unsigned() || id.get<unsigned long long>() == 0 ||
            id.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
            throw Refusal(400, "编号应为正整数");
        }
        result.push_back(static_cast<std::int64_t>(id.get<unsigned long long>()));
    }
    refuseRepeatedIds(result);
    return result;
}

// Sorts a copy, which leaves the caller's order alone and puts equal ids side by side: 7, 3, 7
// becomes 3, 7, 7.
void refuseRepeatedIds(const std::vector<std::int64_t>& ids) {
    std::vector<std::int64_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw Refusal(400, "编号重复");
    }
}

Money formDecimal(const std::string& text, const std::string& label, int maxDecimals, ExtraDecimals extra) {
    if (isBlank(text)) {
        throw Refusal(400, "请输入" + label);
    }
    const auto decimals = Money::fractionDigits(text);
    if (!decimals) {
        if (text.find_first_of("eE") != std::string::npos) {
            throw Refusal(400, label + "不能使用科学计数法");
        }
        throw Refusal(400, label + "只能是数字");
    }
    // With three decimals allowed, "1.2345" is refused here by default; under
    // ExtraDecimals::rounded it goes on and becomes 1.235.
    if (*decimals > maxDecimals && extra == ExtraDecimals::refused) {
        throw Refusal(400, label + "小数点不能超过" + std::to_string(maxDecimals) + "位");
    }
    const auto value = Money::parseRounded(text, maxDecimals);
    if (!value) {
        throw Refusal(400, label + "超出范围");
    }
    return *value;
}

// An exact match: "cny" is refused.
std::string formCurrency(const std::string& text, const std::string& label) {
    if (text != "CNY" && text != "USD" && text != "HKD") {
        throw Refusal(400, label + "只能是 CNY、USD 或 HKD");
    }
    return text;
}

std::string formDate(const std::string& text, const std::string& label, std::int64_t now, bool notAfterToday) {
    const auto day = parseIsoDate(text);
    if (!day) {
        throw Refusal(400, label + "应为 yyyy-MM-dd 格式的日期");
    }
    // Strictly later, so today itself passes.
    if (notAfterToday && *day > localDate(now)) {
        throw Refusal(400, label + "不能晚于今天");
    }
    return text;
}

std::string formName(const std::string& text, const std::string& label, std::size_t maxLength) {
    if (isBlank(text)) {
        throw Refusal(400, "请输入" + label);
    }
    // Counts characters, not bytes: "标签" is 2 long, though it takes 6 bytes. The text is returned
    // as it came, not trimmed.
    if (utf8Length(text).value_or(0) > maxLength) {
        throw Refusal(400, label + "不能超过" + std::to_string(maxLength) + "个字符");
    }
    return text;
}

// Unlike formName, lets an empty or blank text through.
std::string formRemark(const std::string& text, const std::string& label, std::size_t maxLength) {
    if (utf8Length(text).value_or(0) > maxLength) {
        throw Refusal(400, label + "不能超过" + std::to_string(maxLength) + "个字符");
    }
    return text;
}

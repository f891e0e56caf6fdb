#pragma once

#include "api/json_body.h"
#include "domain/money.h"
#include "domain/quotas.h"
#include "store/account_store.h"
#include "store/asset_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Request;

// What the bookkeeping endpoints share: who is asking, which of their accounts a request names,
// and the checks of the fields their forms send.

std::int64_t callerId(const Request& request);

// The caller's accounts that an account id text names, in the text's order. Every endpoint that
// takes account ids passes this one gate: Refusal 400 for a malformed text (parseAccountIds), and
// Refusal 404 "账户不存在" when any id is not one of the caller's accounts, so that nothing tells
// another user's account from one that does not exist.
std::vector<Account> callerAccounts(const AccountStore& accounts, const Request& request, std::string_view idText);
// The same gate for ids that arrive parsed already, as a delete's JSON array.
std::vector<Account> callerAccounts(const AccountStore& accounts, const Request& request,
                                    const std::vector<std::int64_t>& ids);
std::vector<std::int64_t> idsOf(const std::vector<Account>& accounts);
// Refusal 404 "资产不存在" unless every id is one of the assets `held`.
void refuseUnheldAssets(const std::vector<std::int64_t>& ids, const std::vector<Asset>& held);

// A request body holding a JSON object: texts as JsonBody reads them, and numbers, lists and
// objects. Each getter throws Refusal 400 naming the field.
class JizhangBody {
public:
    explicit JizhangBody(const std::string& body);

    // False when the field is absent or null.
    bool has(const std::string& name) const { return field(name) != nullptr; }
    std::string text(const std::string& name) const;
    // A remark: "" when absent or null, may run over several lines.
    std::string remark(const std::string& name) const;
    long long integer(const std::string& name) const;
    // An account id text, sent as a text ("3", "3,7") or as a number (3).
    std::string accountIdText(const std::string& name) const;
    // A JSON object; an empty one when absent or null.
    nlohmann::json object(const std::string& name) const;
    // A JSON array; an empty one when absent or null.
    nlohmann::json array(const std::string& name) const;

private:
    const nlohmann::json* field(const std::string& name) const;

    JsonBody texts_;  // refuses a body that is not a JSON object
};

// A body that is a JSON array of ids, such as [12]: at least one, positive, none twice, and no
// more than `quota` allows (checkListLength).
std::vector<std::int64_t> idArray(const std::string& body, Quota quota, const Quotas& quotas);
// Refusal 400 "编号重复" when an id is given twice; n log n, for lists of any length.
void refuseRepeatedIds(const std::vector<std::int64_t>& ids);

// What a form's decimal field does with more than its decimals: a typed amount is refused; a
// price from the market is rounded half-up, as the price update stores it.
enum class ExtraDecimals { refused, rounded };

// The checks of a form's decimal field named `label` ("初始金额"): Refusal 400 for a blank
// text ("请输入…"), an exponent ("…不能使用科学计数法"), anything else that is no plain
// decimal ("…只能是数字"), more than `maxDecimals` decimals unless they are rounded, or a number
// too large to keep.
Money formDecimal(const std::string& text, const std::string& label, int maxDecimals,
                  ExtraDecimals extra = ExtraDecimals::refused);

// Amounts are kept as entered, with up to this many decimals.
constexpr int storedDecimals = 3;

// "CNY", "USD" or "HKD".
std::string formCurrency(const std::string& text, const std::string& label);
// A "yyyy-MM-dd" date text; with `notAfterToday`, a later day than the server's today is refused.
std::string formDate(const std::string& text, const std::string& label, std::int64_t now, bool notAfterToday);
// A one-line text of 1 to `maxLength` characters, or a remark of at most `maxLength`.
std::string formName(const std::string& text, const std::string& label, std::size_t maxLength);
std::string formRemark(const std::string& text, const std::string& label, std::size_t maxLength);

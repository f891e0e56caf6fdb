/*
 * Lists the registered strategies and serves the details of one. Ids, names and marks come from
 * the registry in memory, while the figures come from the stored result as JSON text. The routes
 * are added with default options, and the handlers do not look at a caller.
 */
#include "api/strategy_api.h"

#include "api/json_body.h"
#include "domain/refusal.h"
#include "http/router.h"
#include "store/strategy_store.h"
#include "strategy/outcome_json.h"
#include "strategy/registry.h"

#include <charconv>

namespace {

using nlohmann::json;

// Both the largest limit accepted and the one used when none is sent; the refusal text in query
// repeats the number.
constexpr long long maxPage = 100;

} // namespace

void StrategyApi::registerRoutes(Router& router, const std::string& prefix) {
    const std::string base = prefix + "/touzi/celue";
    router.add("POST", base + "/query", [this](const Request& r) { return query(r); });
    router.add("GET", base + "/get/:id", [this](const Request& r) { return detail(r); });
}

Reply StrategyApi::query(const Request& request) {
    const JsonBody parsed(request.body);  // refuses a body that is not a JSON object
    const json& body = parsed.object();
    // An absent limit becomes null here, so it is treated like an explicit null.
    const json limitField = body.value("limit", json());
    // The type test has to come first, since reading a text as a number would throw a JSON
    // exception instead of the Refusal. 10.0 is refused too, being no integer in JSON terms here.
    if (!limitField.is_null() &&
        (!limitField.is_number_integer() || limitField.get<long long>() < 1 || limitField.get<long long>() > maxPage)) {
        throw Refusal(400, "limit 应为 1 到 100 之间的整数");
    }
    const auto limit = static_cast<std::size_t>(limitField.is_null() ? maxPage : limitField.get<long long>());
    const auto& all = registeredStrategies();
    json rows = json::array();
    for (std::size_t i = 0; i < all.size() && i < limit; ++i) {
        rows.push_back({{"id", all[i].id}, {"name", all[i].strategy->name()}, {"mark", all[i].strategy->mark()}});
    }
    Reply reply = Reply::ok(std::move(rows));
    // With 5 strategies and a limit of 3, three rows are sent and this is true; with a limit of 5
    // it is false.
    reply.hasNext = all.size() > limit;
    return reply;
}

Reply StrategyApi::detail(const Request& request) {
    const std::string& text = request.params.at("id");
    long long id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be a number: "12abc" stops early and "" is an error. Both end in the
    // same 404 as an unknown id.
    const Strategy* strategy =
        error == std::errc() && end == text.data() + text.size() ? findStrategy(id) : nullptr;
    if (strategy == nullptr) {
        throw Refusal(404, "策略不存在");
    }
    const auto stored = results_.find(id);
    json data = stored ? json::parse(stored->detail) : outcomeJson(StrategyOutcome{});
    // Set last, so the name and mark are the registered strategy's, replacing any "info" in the
    // stored text.
    data["info"] = {{"name", strategy->name()}, {"mark", strategy->mark()}};
    return Reply::ok(std::move(data));
}

/*
 * Serves the two-level tags of the logged-in user: reading them as a tree or one level at a time,
 * adding, renaming, deleting and reordering. Each handler checks the shape of its input first,
 * then calls the tag store with the caller's id. The store's rules come back as a TagRefusal,
 * which refuseTag turns into an error reply by throwing, so a handler that gets past it has
 * succeeded.
 */
#include "api/jizhang_tags_api.h"

#include "api/jizhang_request.h"
#include "domain/clock.h"
#include "domain/refusal.h"
#include "http/router.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {

using nlohmann::json;

// In characters as formName counts them, so six Chinese characters fit.
constexpr std::size_t nameMax = 6;

json tagJson(const Tag& tag) {
    return {{"id", tag.id},
            {"name", tag.name},
            {"user_id", tag.userId},
            {"parent_id", tag.parentId},
            {"order_no", tag.orderNo}};
}

// Starts from an explicit array so that no tags are sent as [] and not as null.
json tagsJson(const std::vector<Tag>& tags) {
    json rows = json::array();
    for (const Tag& tag : tags) {
        rows.push_back(tagJson(tag));
    }
    return rows;
}

// Blank names are refused: a tag shows as nothing but its name.
std::string tagName(const JizhangBody& body) {
    return formName(body.text("name"), "标签名", nameMax);
}

// A positive integer of the reorder list that fits the column it goes to.
std::int64_t positiveField(const json& entry, const char* name, std::int64_t max) {
    // Zero, negatives, fractions and numbers sent as text are all refused, and the check against
    // `max` comes before the cast so the value cannot wrap.
    const auto found = entry.find(name);
    if (found == entry.end() || !found->is_number_unsigned() || found->get<unsigned long long>() == 0 ||
        found->get<unsigned long long>() > static_cast<unsigned long long>(max)) {
        throw Refusal(400, std::string("字段 ") + name + " 应为正整数");
    }
    return static_cast<std::int64_t>(found->get<unsigned long long>());
}

// Reads a list of objects with id and order_no. An empty list passes, unlike in idArray.
std::vector<TagOrder> tagOrders(const std::string& body, const Quotas& quotas) {
    const json entries = parseRequestJson(body);
    if (entries.is_discarded() || !entries.is_array()) {
        throw Refusal(400, "请求内容应为排序列表");
    }
    // Nobody can have more tags to order than the quota allows, so a longer list is refused before
    // its entries are read.
    checkListLength(entries.size(), Quota::tagsPerUser, quotas);
    std::vector<TagOrder> orders;
    std::vector<std::int64_t> ids;
    for (const json& entry : entries) {
        if (!entry.is_object()) {
            throw Refusal(400, "请求内容应为排序列表");
        }
        // order_no has the narrower bound, 2147483647, while an id may use the full 64 bits.
        orders.push_back({positiveField(entry, "id", std::numeric_limits<std::int64_t>::max()),
                          positiveField(entry, "order_no", std::numeric_limits<std::int32_t>::max())});
        // Collected beside the orders because refuseRepeatedIds takes bare ids; a tag listed twice
        // would have two places.
        ids.push_back(orders.back().id);
    }
    refuseRepeatedIds(ids);
    return orders;
}

} // namespace

// Reads the path segment `name`, which must be a parameter of the matched route. A bad id gets the
// 404 text `missing`, the same answer as for an id that names nothing.
std::int64_t pathId(const Request& request, const std::string& name, const std::string& missing) {
    const std::string& text = request.params.at(name);
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The end must be reached, or "12a" would pass as 12. An overflowing number sets the error,
    // and "-3" parses but fails the sign check.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        throw Refusal(404, missing);
    }
    return id;
}

// Returns only for TagRefusal::none, so callers need no check of their own after it.
void refuseTag(TagRefusal refusal) {
    switch (refusal) {
    case TagRefusal::none:
        return;
    case TagRefusal::builtIn:
        throw Refusal(400, "内置标签不能修改");
    case TagRefusal::notFound:
        throw Refusal(404, "标签不存在");
    case TagRefusal::notRoot:
        throw Refusal(400, "标签只有两级，子标签下不能再添加标签");
    case TagRefusal::notChild:
        throw Refusal(400, "资产只能添加子标签");
    case TagRefusal::sameRoot:
        throw Refusal(400, "同一类标签只能选择一个");
    }
}

// The handlers capture `this`, so this object must outlive the router's use of them.
void JizhangTagsApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions loggedIn{.needsLogin = true};
    const std::string base = prefix + "/jizhang/tags";
    router.add("GET", base + "/tree", [this](const Request& r) { return tree(r); }, loggedIn);
    router.add("GET", base + "/root", [this](const Request& r) { return roots(r); }, loggedIn);
    router.add("GET", base + "/child/:id", [this](const Request& r) { return children(r); }, loggedIn);
    router.add("POST", base + "/add", [this](const Request& r) { return add(r); }, loggedIn);
    router.add("POST", base + "/update/:id", [this](const Request& r) { return update(r); }, loggedIn);
    router.add("POST", base + "/del/:id", [this](const Request& r) { return remove(r); }, loggedIn);
    router.add("POST", base + "/batch_update/orders", [this](const Request& r) { return reorder(r); }, loggedIn);
}

Reply JizhangTagsApi::tree(const Request& request) {
    json roots = json::array();
    for (const TagTreeRoot& each : tags_.tree(callerId(request))) {
        json root = tagJson(each.root);
        root["children"] = tagsJson(each.children);
        roots.push_back(std::move(root));
    }
    return Reply::ok(std::move(roots));
}

Reply JizhangTagsApi::roots(const Request& request) {
    return Reply::ok(tagsJson(tags_.roots(callerId(request))));
}

Reply JizhangTagsApi::children(const Request& request) {
    const auto children = tags_.children(callerId(request), pathId(request, "id", "标签不存在"));
    // No value means the tag was not found; a tag without children holds an empty list and is
    // answered with [].
    if (!children) {
        throw Refusal(404, "标签不存在");
    }
    return Reply::ok(tagsJson(*children));
}

Reply JizhangTagsApi::add(const Request& request) {
    const JizhangBody body(request.body);
    const std::string name = tagName(body);
    const long long parentId = body.integer("parent_id");
    // Zero is let through to the store; a negative id can name no tag, so it is refused here.
    if (parentId < 0) {
        throw Refusal(404, "标签不存在");
    }
    const TagStore::Added added = tags_.add(callerId(request), parentId, name, clock_.now(), quotas_.tagsPerUser);
    // Must come before added.id is used, since the id counts only when nothing was refused.
    refuseTag(added.refusal);
    return Reply::ok({{"id", added.id}});
}

Reply JizhangTagsApi::update(const Request& request) {
    const std::int64_t id = pathId(request, "id", "标签不存在");
    // The path id is checked before the body is read, so a bad id is answered with 404 even if the
    // name is bad too.
    refuseTag(tags_.rename(callerId(request), id, tagName(JizhangBody(request.body))));
    return Reply::ok();
}

Reply JizhangTagsApi::remove(const Request& request) {
    refuseTag(tags_.remove(callerId(request), pathId(request, "id", "标签不存在")));
    return Reply::ok();
}

Reply JizhangTagsApi::reorder(const Request& request) {
    const TagRefusal refusal = tags_.reorder(callerId(request), tagOrders(request.body, quotas_));
    // Handled apart because refuseTag words notRoot for adding below a child tag, which would
    // mislead someone who is reordering.
    if (refusal == TagRefusal::notRoot) {
        throw Refusal(400, "只能调整一级标签的顺序");
    }
    refuseTag(refusal);
    return Reply::ok();
}

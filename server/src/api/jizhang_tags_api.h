#pragma once

#include "store/tag_store.h"

#include <cstdint>
#include <string>

class Clock;
struct Quotas;
class Router;
struct Reply;
struct Request;

// "/jizhang/tags…": the tag tree a user sees (the built-in tags and their own) and the changes
// they make to their own tags. Logged-in users only; another user's tag ids are answered as
// missing ones.
class JizhangTagsApi {
public:
    JizhangTagsApi(TagStore& tags, const Clock& clock, const Quotas& quotas)
        : tags_(tags), clock_(clock), quotas_(quotas) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply tree(const Request& request);
    Reply roots(const Request& request);
    Reply children(const Request& request);
    Reply add(const Request& request);
    Reply update(const Request& request);
    Reply remove(const Request& request);
    Reply reorder(const Request& request);

private:
    TagStore& tags_;
    const Clock& clock_;
    const Quotas& quotas_;
};

// What the tag endpoints and the asset-tag endpoints share.

// The id in the path segment `name`; Refusal 404 with `missing` when it is no positive id, since
// nothing could have it.
std::int64_t pathId(const Request& request, const std::string& name, const std::string& missing);
// Throws the Refusal a store refusal stands for: 400 for a built-in tag or a tag of the wrong
// level, 404 "标签不存在" for a missing or foreign one. Nothing for none.
void refuseTag(TagRefusal refusal);

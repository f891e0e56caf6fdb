#pragma once

#include "domain/quotas.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// One tag. Built-in tags have userId 0; a root has parentId 0. Tags go two levels deep only.
struct Tag {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t parentId = 0;
    std::string name;
    // The place of a built-in tag or of a user's root; 0 on a user's children, which go by age.
    std::int64_t orderNo = 0;
};

struct TagTreeRoot {
    Tag root;
    std::vector<Tag> children;
};

// A new position for one of the user's roots.
struct TagOrder {
    std::int64_t id = 0;
    std::int64_t orderNo = 0;
};

// Why a tag write was refused; none when it was done.
enum class TagRefusal {
    none,
    builtIn,   // built-in tags are the same for everyone and read-only
    notFound,  // no tag this user sees: missing, or another user's
    notRoot,   // a child where a root is needed: tags go two levels deep only
    notChild,  // a root where a child is needed: assets carry child tags only
    sameRoot,  // two children of one root for one asset
};

// The tags and the links from assets to tags, as one user sees them: the built-in tags and the
// user's own, never another user's.
class TagStore {
public:
    explicit TagStore(Database& database) : database_(database) {}

    // The built-in roots in their order, then the user's roots by order number (then age).
    std::vector<Tag> roots(std::int64_t userId) const;
    // The roots with their children: the built-in children first, then the user's own, oldest first.
    std::vector<TagTreeRoot> tree(std::int64_t userId) const;
    // The children the user sees under a root they see; nullopt when they see no such root.
    std::optional<std::vector<Tag>> children(std::int64_t userId, std::int64_t rootId) const;

    struct Added {
        std::int64_t id = 0;  // 0 when refused
        TagRefusal refusal = TagRefusal::none;
    };
    // Adds a root (parentId 0, placed after the user's last root) or a child under a root the user
    // sees. Throws quotaReached's Refusal when the user has `quota` tags of their own already.
    Added add(std::int64_t userId, std::int64_t parentId, const std::string& name, std::int64_t now,
              std::int64_t quota = noQuota);
    // Renames the user's own tag.
    TagRefusal rename(std::int64_t userId, std::int64_t tagId, const std::string& name);
    // Deletes the user's own tag; a root takes its children along, and every link to a deleted tag
    // goes too, in one transaction.
    TagRefusal remove(std::int64_t userId, std::int64_t tagId);
    // Sets the order numbers of the user's roots in one transaction; nothing changes when any id
    // is not one of the user's roots.
    TagRefusal reorder(std::int64_t userId, const std::vector<TagOrder>& orders);

    // True when every id is a child tag this user may put on an asset: a built-in child, or the
    // user's own child (under a built-in root or one of the user's roots).
    bool usableChildTags(std::int64_t userId, const std::vector<std::int64_t>& tagIds) const;
    // Why these ids cannot go on one asset together: an id that is no usable child, or two
    // children of one root; none when they can.
    TagRefusal childTagsRefusal(std::int64_t userId, const std::vector<std::int64_t>& tagIds) const;

    // The tag ids on the user's asset, in id order; nullopt when the user has no such asset.
    std::optional<std::vector<std::int64_t>> tagsOfAsset(std::int64_t userId, std::int64_t assetId) const;
    // Puts each child tag on each asset in one transaction, taking off any other child of the
    // same root that the asset carries and nothing else. Callers have checked that the assets are
    // the user's; the tags must be usable children, one per root, or nothing changes.
    TagRefusal addLinks(std::int64_t userId, const std::vector<std::int64_t>& assetIds,
                        const std::vector<std::int64_t>& childIds);
    // Takes a tag the user sees off one of the user's assets; an asset without it stays as it is.
    TagRefusal removeLink(std::int64_t userId, std::int64_t assetId, std::int64_t tagId);

private:
    Database& database_;
};

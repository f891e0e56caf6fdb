/*
 * Keeps the two-level tag tree and the links from assets to child tags. Apart from tagsOfAsset,
 * the operations start by loading the tags the user sees with visibleTags, then look up, check and
 * order them in memory. Only built-in tags and the user's own are loaded, so another user's tag
 * looks the same as a missing one. The writes other than removeLink do the load, the checks and
 * the changes in one transaction, and a refusal returns before anything is committed.
 */
#include "store/tag_store.h"

#include "store/database.h"
#include "store/quota_check.h"

#include "store/soci_includes.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// A user sees few tags (a dozen built-in ones and what they added), so every operation reads them
// all at once and works out the tree here rather than in several queries.
struct TagsOfUser {
    // Has no ORDER BY, because the display order depends on owner and level together; visibleTags
    // sorts the rows afterwards.
    explicit TagsOfUser(soci::session& sql)
        : statement((sql.prepare << "SELECT id, user_id, parent_id, name, order_no FROM tags"
                                    " WHERE user_id = 0 OR user_id = :u",
                     soci::use(userId), soci::into(id), soci::into(owner), soci::into(parentId), soci::into(name),
                     soci::into(orderNo))) {}
    long long userId = 0;
    long long id = 0;
    long long owner = 0;
    long long parentId = 0;
    std::string name;
    long long orderNo = 0;
    soci::statement statement;
};

struct OwnedAsset {
    explicit OwnedAsset(soci::session& sql)
        : statement((sql.prepare << "SELECT 1 FROM assets WHERE id = :a AND user_id = :u", soci::use(assetId),
                     soci::use(userId), soci::into(one))) {}
    long long assetId = 0;
    long long userId = 0;
    // Only gives the selected constant somewhere to go; whether a row was found is the whole
    // answer.
    int one = 0;
    soci::statement statement;
};

struct TagsOfAsset {
    explicit TagsOfAsset(soci::session& sql)
        : statement((sql.prepare << "SELECT tag_id FROM asset_tags WHERE asset_id = :a AND user_id = :u"
                                    " ORDER BY tag_id",
                     soci::use(assetId), soci::use(userId), soci::into(tagId))) {}
    long long assetId = 0;
    long long userId = 0;
    long long tagId = 0;
    soci::statement statement;
};

// Display order: built-in tags before the user's; built-in tags and user roots by their order
// number, a user's children by age (they have no order of their own).
bool displayedBefore(const Tag& a, const Tag& b) {
    // Tuples compare from left to right and false sorts before true, so built-in tags lead and the
    // id settles ties. A user's root with order 2 and id 40 has the key (true, 2, 40), and a
    // user's child with id 12 has (true, 0, 12) whatever order number it stores. Roots and
    // children mix in the sorted list, which does no harm because childrenOf later picks out a
    // single level.
    const auto key = [](const Tag& tag) {
        const bool own = tag.userId != 0;
        const std::int64_t order = own && tag.parentId != 0 ? 0 : tag.orderNo;
        return std::tuple(own, order, tag.id);
    };
    return key(a) < key(b);
}

// The tags a user sees, in display order.
std::vector<Tag> visibleTags(Session& session, std::int64_t userId) {
    auto& query = session.prepared<TagsOfUser>();
    query.userId = userId;
    std::vector<Tag> tags;
    session.fetchEach(query.statement, [&] {
        tags.push_back(Tag{query.id, query.owner, query.parentId, query.name, query.orderNo});
    });
    std::sort(tags.begin(), tags.end(), displayedBefore);
    return tags;
}

// The pointer leads into `tags`, so it is valid only while that vector lives and stays unchanged.
// Null means the user sees no such tag.
const Tag* findTag(const std::vector<Tag>& tags, std::int64_t id) {
    const auto found = std::find_if(tags.begin(), tags.end(), [id](const Tag& tag) { return tag.id == id; });
    return found == tags.end() ? nullptr : &*found;
}

// Keeps the order of the input, so a list from visibleTags stays in display order. A rootId of 0
// selects the roots themselves, as that is the parentId they carry.
std::vector<Tag> childrenOf(const std::vector<Tag>& tags, std::int64_t rootId) {
    std::vector<Tag> children;
    std::copy_if(tags.begin(), tags.end(), std::back_inserter(children),
                 [rootId](const Tag& tag) { return tag.parentId == rootId; });
    return children;
}

// The refusal of a tag the user may change: their own, whichever level.
TagRefusal ownTagRefusal(const Tag* tag) {
    // Null stands for a missing tag and for another user's alike, so callers cannot tell the two
    // apart.
    if (tag == nullptr) {
        return TagRefusal::notFound;
    }
    return tag->userId == 0 ? TagRefusal::builtIn : TagRefusal::none;
}

// A child tag whose root the user sees too: a child left behind by a root deleted at the same
// moment has no root to show under.
bool usableChild(const std::vector<Tag>& tags, std::int64_t id) {
    const Tag* tag = findTag(tags, id);
    return tag != nullptr && tag->parentId != 0 && findTag(tags, tag->parentId) != nullptr;
}

// The root of each id, in the same order, when they are usable children of different roots.
TagRefusal linkRoots(const std::vector<Tag>& tags, const std::vector<std::int64_t>& childIds,
                     std::vector<std::int64_t>& roots) {
    // On success roots[i] is the root of childIds[i], which addLinks relies on. After a refusal
    // the vector holds only the roots gathered so far and must not be used.
    roots.clear();
    for (const std::int64_t id : childIds) {
        const Tag* tag = findTag(tags, id);
        // Has to come before the usableChild test, which is false for a root too and would report
        // it as notFound instead of notChild.
        if (tag != nullptr && tag->parentId == 0) {
            return TagRefusal::notChild;
        }
        if (!usableChild(tags, id)) {
            return TagRefusal::notFound;
        }
        // With tags 5 and 7 under root 1 and tag 6 under root 2, the ids 5, 6, 7 build up the
        // roots 1, 2 and are refused at 7. The same id given twice is refused in the same way,
        // since its root is already listed.
        if (std::find(roots.begin(), roots.end(), tag->parentId) != roots.end()) {
            return TagRefusal::sameRoot;
        }
        roots.push_back(tag->parentId);
    }
    return TagRefusal::none;
}

} // namespace

std::vector<Tag> TagStore::roots(std::int64_t userId) const {
    return database_.run([&](Session& session) { return childrenOf(visibleTags(session, userId), 0); });
}

std::vector<TagTreeRoot> TagStore::tree(std::int64_t userId) const {
    return database_.run([&](Session& session) {
        const std::vector<Tag> tags = visibleTags(session, userId);
        std::vector<TagTreeRoot> tree;
        // A root without children still gets an entry, with an empty list. A child whose root is
        // not among the loaded tags appears nowhere in the tree.
        for (const Tag& root : childrenOf(tags, 0)) {
            tree.push_back(TagTreeRoot{root, childrenOf(tags, root.id)});
        }
        return tree;
    });
}

std::optional<std::vector<Tag>> TagStore::children(std::int64_t userId, std::int64_t rootId) const {
    return database_.run([&](Session& session) -> std::optional<std::vector<Tag>> {
        const std::vector<Tag> tags = visibleTags(session, userId);
        const Tag* root = findTag(tags, rootId);
        // A child's id is answered like an unknown one. A root that merely has no children gives
        // an empty vector, not nullopt.
        if (root == nullptr || root->parentId != 0) {
            return std::nullopt;
        }
        return childrenOf(tags, rootId);
    });
}

// The LIMIT inside the subquery stops the count at :n rows: a user with 50 tags and an :n of 20 is
// counted as 20, which is enough to see that a limit is reached. Built-in tags are not counted, as
// they belong to user 0. It is a named array because a string literal cannot be a template
// argument.
constexpr char sqlTagsOfUser[] = "SELECT COUNT(*) FROM (SELECT 1 FROM tags WHERE user_id = :k LIMIT :n) capped";

// Tag writes are rare, so their statements are prepared on each use.
TagStore::Added TagStore::add(std::int64_t userId, std::int64_t parentId, const std::string& name,
                              std::int64_t now, std::int64_t quota) {
    return database_.run([&](Session& session) -> Added {
        Transaction transaction(session);
        // Runs inside the transaction of the insert and before it. A full quota leaves by
        // exception, so it does not show up as a refusal in Added.
        checkQuota<sqlTagsOfUser>(session, Quota::tagsPerUser, quota, userId);
        const std::vector<Tag> tags = visibleTags(session, userId);
        // A child keeps 0. A new root goes one past the highest number among the user's own roots:
        // roots at 2 and 5 give 6, and no roots give 1. Built-in roots are passed over because
        // they sort ahead of the user's anyway.
        long long orderNo = 0;
        if (parentId == 0) {
            for (const Tag& root : childrenOf(tags, 0)) {
                if (root.userId != 0) {
                    orderNo = std::max<long long>(orderNo, root.orderNo);
                }
            }
            ++orderNo;
        } else {
            // The parent may be a built-in root as well as one of the user's, so ownership is not
            // asked for here, only that the user sees it and that it is a root.
            const Tag* parent = findTag(tags, parentId);
            if (parent == nullptr) {
                return {0, TagRefusal::notFound};
            }
            if (parent->parentId != 0) {
                return {0, TagRefusal::notRoot};
            }
        }
        // The bound values are long long locals because SOCI keeps references to them until the
        // statement has run; `id` is then filled by RETURNING.
        const long long owner = userId;
        const long long parent = parentId;
        const long long createdAt = now;
        long long id = 0;
        session.sql() << "INSERT INTO tags (user_id, parent_id, name, order_no, created_at)"
                         " VALUES (:u, :p, :n, :o, :t) RETURNING id",
            soci::use(owner), soci::use(parent), soci::use(name), soci::use(orderNo), soci::use(createdAt),
            soci::into(id);
        transaction.commit();
        return {id, TagRefusal::none};
    });
}

TagRefusal TagStore::rename(std::int64_t userId, std::int64_t tagId, const std::string& name) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        // The temporary vector lives until the end of this full expression, so the pointer from
        // findTag is still good inside ownTagRefusal but must not be kept beyond it.
        const TagRefusal refusal = ownTagRefusal(findTag(visibleTags(session, userId), tagId));
        if (refusal == TagRefusal::none) {
            const long long id = tagId;
            // Filtering by id alone is enough: a tag that is visible and not built-in belongs to
            // this user.
            session.sql() << "UPDATE tags SET name = :n WHERE id = :i", soci::use(name), soci::use(id);
            transaction.commit();
        }
        return refusal;
    });
}

TagRefusal TagStore::remove(std::int64_t userId, std::int64_t tagId) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        const TagRefusal refusal = ownTagRefusal(findTag(visibleTags(session, userId), tagId));
        if (refusal == TagRefusal::none) {
            // Only a root has children, and only its owner can have added them.
            const long long id = tagId;
            // Links go before tags, because this subquery finds the children through their rows in
            // tags; with those deleted first it would match nothing and leave the links behind.
            // For root 10 with children 11 and 12, the four statements remove the links to 11 and
            // 12, the links to 10, the tags 11 and 12, and then tag 10. For a child, the two
            // statements on parent_id match nothing.
            session.sql() << "DELETE FROM asset_tags WHERE tag_id IN (SELECT id FROM tags WHERE parent_id = :t)",
                soci::use(id);
            session.sql() << "DELETE FROM asset_tags WHERE tag_id = :t", soci::use(id);
            session.sql() << "DELETE FROM tags WHERE parent_id = :t", soci::use(id);
            session.sql() << "DELETE FROM tags WHERE id = :t", soci::use(id);
            transaction.commit();
        }
        return refusal;
    });
}

TagRefusal TagStore::reorder(std::int64_t userId, const std::vector<TagOrder>& orders) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        const std::vector<Tag> tags = visibleTags(session, userId);
        // Every id is checked before the first update, so one bad id refuses the whole request
        // with nothing written.
        for (const TagOrder& order : orders) {
            const Tag* tag = findTag(tags, order.id);
            const TagRefusal refusal = ownTagRefusal(tag);
            if (refusal != TagRefusal::none) {
                return refusal;
            }
            // The pointer is not null here, since ownTagRefusal would have answered notFound.
            if (tag->parentId != 0) {
                return TagRefusal::notRoot;
            }
        }
        // When an id is listed twice its last number wins. Two roots may share a number, and
        // displayedBefore then orders them by id.
        for (const TagOrder& order : orders) {
            const long long id = order.id;
            const long long orderNo = order.orderNo;
            session.sql() << "UPDATE tags SET order_no = :o WHERE id = :i", soci::use(orderNo), soci::use(id);
        }
        transaction.commit();
        return TagRefusal::none;
    });
}

bool TagStore::usableChildTags(std::int64_t userId, const std::vector<std::int64_t>& tagIds) const {
    return database_.run([&](Session& session) {
        const std::vector<Tag> tags = visibleTags(session, userId);
        // True for an empty list. Two children of one root pass here; childTagsRefusal is the
        // check that also rules that out.
        return std::all_of(tagIds.begin(), tagIds.end(), [&](std::int64_t id) { return usableChild(tags, id); });
    });
}

TagRefusal TagStore::childTagsRefusal(std::int64_t userId, const std::vector<std::int64_t>& tagIds) const {
    return database_.run([&](Session& session) {
        // Needed only to call linkRoots, which uses it to spot a repeated root; the caller gets
        // just the verdict.
        std::vector<std::int64_t> roots;
        return linkRoots(visibleTags(session, userId), tagIds, roots);
    });
}

std::optional<std::vector<std::int64_t>> TagStore::tagsOfAsset(std::int64_t userId, std::int64_t assetId) const {
    return database_.run([&](Session& session) -> std::optional<std::vector<std::int64_t>> {
        // Asked separately because the link query returns no rows both for an untagged asset and
        // for one the user does not have. The first must give an empty list and the second
        // nullopt.
        auto& owned = session.prepared<OwnedAsset>();
        owned.assetId = assetId;
        owned.userId = userId;
        if (!session.fetchOne(owned.statement)) {
            return std::nullopt;
        }
        auto& query = session.prepared<TagsOfAsset>();
        query.assetId = assetId;
        query.userId = userId;
        std::vector<std::int64_t> tagIds;
        session.fetchEach(query.statement, [&] {
            tagIds.push_back(query.tagId);
        });
        return tagIds;
    });
}

TagRefusal TagStore::addLinks(std::int64_t userId, const std::vector<std::int64_t>& assetIds,
                              const std::vector<std::int64_t>& childIds) {
    return database_.run([&](Session& session) {
        Transaction transaction(session);
        std::vector<std::int64_t> roots;
        const TagRefusal refusal = linkRoots(visibleTags(session, userId), childIds, roots);
        if (refusal != TagRefusal::none) {
            return refusal;
        }
        const long long owner = userId;
        for (const std::int64_t assetId : assetIds) {
            for (std::size_t i = 0; i < childIds.size(); ++i) {
                const long long asset = assetId;
                const long long tag = childIds[i];
                const long long root = roots[i];
                // Clears the way for the new tag. If the asset carries 22 under root 2 and 31
                // under root 3, adding 21 under root 2 removes 22 and leaves 31. The test on :t
                // spares a link to the very tag being added, and the insert below then finds it in
                // place and does nothing.
                session.sql() << "DELETE FROM asset_tags WHERE asset_id = :a AND tag_id <> :t"
                                 " AND tag_id IN (SELECT id FROM tags WHERE parent_id = :r)",
                    soci::use(asset), soci::use(tag), soci::use(root);
                // Two requests tagging the same asset at once may both get here.
                session.sql() << "INSERT INTO asset_tags (asset_id, tag_id, user_id) VALUES (:a, :t, :u)"
                                 " ON CONFLICT (asset_id, tag_id) DO NOTHING",
                    soci::use(asset), soci::use(tag), soci::use(owner);
            }
        }
        transaction.commit();
        return TagRefusal::none;
    });
}

TagRefusal TagStore::removeLink(std::int64_t userId, std::int64_t assetId, std::int64_t tagId) {
    return database_.run([&](Session& session) {
        // Only the tag is checked here. The user_id condition in the DELETE is what leaves links
        // of other users alone, and when no link matches the answer is still none.
        if (findTag(visibleTags(session, userId), tagId) == nullptr) {
            return TagRefusal::notFound;
        }
        const long long asset = assetId;
        const long long tag = tagId;
        const long long owner = userId;
        session.sql() << "DELETE FROM asset_tags WHERE asset_id = :a AND tag_id = :t AND user_id = :u",
            soci::use(asset), soci::use(tag), soci::use(owner);
        return TagRefusal::none;
    });
}

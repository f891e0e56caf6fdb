/*
 * Holds the data behind the asset page: loaded tags and assets, the chosen filter, the ticks and
 * the typed edits, and sends the page's changes to the server. Requests run in coroutines, and
 * since the user can go on clicking while one waits, loads that may be overtaken compare a counter
 * or the selection before they store a reply. Edits are kept apart from the assets, by asset id,
 * and a fresh load overwrites them. A finished write loads the list again for the current filter
 * and marks the state as changed, which the page reports when it is left.
 */
#include "pages/jizhang/asset_manage_state.h"

#include <QJsonArray>
#include <algorithm>

#include "controller/asset_manage_drawer_ctl.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/decimal_text.h"
#include "utils/guarded.h"
#include "utils/save_in_flight.h"
#include "utils/show_toast.h"
#include "utils/string_extensions.h"

namespace {

const QString idKey = QStringLiteral("id");
const QString selectedKey = QStringLiteral("selected");
const QString tagsKey = QStringLiteral("tags");

HttpService &http() { return Registry::find<HttpService>(); }

// Going through QVariant reads the id as a 64-bit integer whether the JSON holds a number or a
// string. A missing id gives 0.
qint64 idOf(const QJsonObject &record) { return record.value(idKey).toVariant().toLongLong(); }

// The one text form of a stored number. It fills the edit entries and is what hasUnsavedEdits
// compares them with; with two different forms, untouched rows would count as edited.
QString shownNumber(const QJsonValue &value) { return StringUtils::removeZeroForDecimal(zhishu::valueText(value)); }

QJsonArray idArray(const QList<qint64> &ids) {
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return array;
}

// The first problem of an entry, in the order the user reads the row.
std::optional<QString> entryError(const JizhangAssetManageState::SaveEntry &entry) {
    if (std::optional<QString> error = validateNum(entry.num))
        return error;
    return validatePrice(zhishu::valueText(entry.price));
}

// How a typed quantity compares with the listed one: < 0 lowered, > 0 raised, 0 the same or unreadable.
int quantityChange(const QString &typed, const QJsonValue &listed) {
    const auto now = DecimalText::parse(typed);
    const auto before = DecimalText::parse(zhishu::valueText(listed));
    if (!now || !before)
        return 0;
    // Compared as decimals, not as text: against a listed 10, a typed 12 gives 1, 8 gives -1 and
    // 10 gives 0.
    return *now < *before ? -1 : *now > *before ? 1 : 0;
}

// The delete's query: the funding when one was chosen.
QVariantMap fundingQuery(const QString &funding) {
    return funding.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("funding"), funding}};
}

}  // namespace

// The drawer controller is borrowed from the Registry, not owned, so it has to be registered
// before this object is made.
JizhangAssetManageState::JizhangAssetManageState(QString accountId, QObject *parent)
    : QObject(parent), accountId_(std::move(accountId)), drawer_(&Registry::find<AssetManageDrawerController>()) {}

// toInt() gives 0 for a missing or non-numeric item_type, so such an asset counts as priced by the
// user too.
bool JizhangAssetManageState::userPriced(const QJsonObject &asset) {
    return asset.value(QStringLiteral("item_type")).toInt() == 0;
}

// The tasks start at once and run on although their handles are dropped. The two loads overlap,
// either may finish first, and both announce themselves with their own signal.
void JizhangAssetManageState::refreshAll() {
    _loadRootTags();
    _loadAllAssets();
}

// Gives a tag a new record number at every load. The isSelected methods compare these numbers, not
// ids, so after a reload an old selection matches nothing until reselect has pointed it at the new
// record.
QList<JizhangAssetManageState::Tag> JizhangAssetManageState::tagsOf(const QJsonValue &reply, qint64 parentId) {
    QList<Tag> tags;
    for (const QJsonValue &value : reply.toArray()) {
        const QJsonObject tag = value.toObject();
        tags.append({idOf(tag), tag.value(QStringLiteral("name")).toString(), nextRecord_++, parentId});
    }
    return tags;
}

QCoro::Task<> JizhangAssetManageState::_loadRootTags() {
    const QJsonValue reply = co_await guarded(this, [] { return http().get(QStringLiteral("/jizhang/tags/root")); });
    rootTags_ = tagsOf(reply);
    // The entry for assets without tags gets id 0, which chooseRoot and resetAssetList tell apart
    // from real tags by that value. With no root tags the row stays empty.
    if (!rootTags_.isEmpty())
        rootTags_.append({0, noTagName, nextRecord_++});
    Q_EMIT rootTagsChanged();
}

QCoro::Task<> JizhangAssetManageState::_loadAllAssets() { return _loadAllAssetsByTag(0); }

QCoro::Task<> JizhangAssetManageState::_loadChildTags(qint64 rootId) {
    const QString path = QStringLiteral("/jizhang/tags/child/") + QString::number(rootId);
    // `path` lives in the coroutine's frame across the co_await, so the lambda can refer to it.
    const QJsonValue reply = co_await guarded(this, [&] { return http().get(path); });
    // Another root may have been chosen meanwhile (or 无标签资产, which shows no children).
    if (!selectedRoot_ || selectedRoot_->id != rootId)
        co_return;
    childTags_ = tagsOf(reply, rootId);
    Q_EMIT childTagsChanged();
}

// A positive `n` is a tag's id, 0 stands for the whole account, as _loadAllAssets asks for it, and
// a negative one for the assets without tags.
QCoro::Task<> JizhangAssetManageState::_loadAllAssetsByTag(qint64 n) {
    const QString path = n >= 0 ? QStringLiteral("/jizhang/assets/bytag/%1/%2").arg(accountId_).arg(n)
                                : QStringLiteral("/jizhang/assets/notag/") + accountId_;
    // Taken before the wait. If load 3 is still waiting when load 4 starts, listLoads_ is 4, and
    // the reply to 3 is dropped even if it comes last.
    const quint64 load = ++listLoads_;
    const QJsonValue reply = co_await guarded(this, [&] { return http().get(path); });
    // A later load, for the filter as it is now, answers for the list.
    if (load != listLoads_)
        co_return;
    // Ticks set by the user are stored inside these objects, so they go with the old list.
    assets_.clear();
    for (const QJsonValue &value : reply.toArray()) {
        const QJsonObject asset = value.toObject();
        assets_.append(asset);
        // The stored values win over unsaved edits.
        EditEntry &entry = entryOf(idOf(asset));
        entry.num = shownNumber(asset.value(QStringLiteral("num")));
        entry.price = shownNumber(asset.value(QStringLiteral("price")));
    }
    Q_EMIT assetsChanged();
}

// The entry without tags is tested first, because chooseRoot leaves an earlier selectedChild_ in
// place. With a root but no child selected the load uses 0, as it does without a filter.
void JizhangAssetManageState::resetAssetList() {
    if (selectedRoot_ && selectedRoot_->id == 0)
        _loadAllAssetsByTag(-1);
    else
        _loadAllAssetsByTag(selectedChild_ ? selectedChild_->id : 0);
}

namespace {

// Points `selected` at the record of `tags` with its id, the one the row now shows; false when
// there is none.
bool reselect(std::optional<JizhangAssetManageState::Tag> &selected, const QList<JizhangAssetManageState::Tag> &tags) {
    // Matches by id, since the reload has changed the record numbers. `selected` is read without a
    // test, so callers have to check that it holds a tag.
    const auto found = std::ranges::find(tags, selected->id, &JizhangAssetManageState::Tag::id);
    if (found == tags.end())
        return false;
    selected = *found;
    return true;
}

}  // namespace

// Works from the top down: the roots, then the children of the selected root, then the selected
// child, as every step needs the lists loaded before it. What can no longer be found is
// deselected, and only then is the asset list loaded for the filter that is left.
QCoro::Task<> JizhangAssetManageState::tagsEdited() {
    co_await _loadRootTags();
    if (selectedRoot_ && !reselect(selectedRoot_, rootTags_)) {
        selectedRoot_.reset();
        childTags_.clear();
    }
    // _loadRootTags has already emitted this, but while the selection still had its old record
    // number. The second signal draws the selected root as selected.
    Q_EMIT rootTagsChanged();
    if (selectedRoot_ && selectedRoot_->id > 0)
        co_await _loadChildTags(selectedRoot_->id);
    if (selectedChild_) {
        // The selected child may belong to a root other than the selected one.
        const qint64 childId = selectedChild_->id;
        // Both ids are copied, because selectedChild_ can change or be reset during the wait
        // below.
        const qint64 parentId = selectedChild_->parentId;
        bool kept = false;
        if (selectedRoot_ && selectedRoot_->id == parentId) {
            kept = reselect(selectedChild_, childTags_);
        } else if (std::ranges::find(rootTags_, parentId, &Tag::id) != rootTags_.end()) {
            const QString path = QStringLiteral("/jizhang/tags/child/") + QString::number(parentId);
            const QJsonArray siblings = (co_await guarded(this, [&] { return http().get(path); })).toArray();
            // Here only the tag's existence counts. Its siblings are not in the row on screen, so
            // there is no shown record to point the selection at.
            kept = std::ranges::any_of(siblings, [&](const QJsonValue &tag) { return idOf(tag.toObject()) == childId; });
        }
        // Unless the user chose another child meanwhile.
        if (!kept && selectedChild_ && selectedChild_->id == childId)
            selectedChild_.reset();
    }
    Q_EMIT childTagsChanged();
    resetAssetList();
}

void JizhangAssetManageState::chooseRoot(qsizetype index) {
    if (isSelectedRoot(index))
        return;
    selectedRoot_ = rootTags_.at(index);
    Q_EMIT rootTagsChanged();
    if (selectedRoot_->id > 0) {
        // The table waits for a child tag to be chosen.
        _loadChildTags(selectedRoot_->id);
        return;
    }
    // Reached for the entry without tags, whose id is 0: it has no children to show, and its
    // assets are loaded right away.
    childTags_.clear();
    Q_EMIT childTagsChanged();
    _loadAllAssetsByTag(-1);
}

// A second click on the selected child clears it and loads with 0. The signal is sent in both
// cases, which the page needs to undo the button's own toggling.
void JizhangAssetManageState::chooseChild(qsizetype index) {
    if (isSelectedChild(index))
        selectedChild_.reset();
    else
        selectedChild_ = childTags_.at(index);
    Q_EMIT childTagsChanged();
    _loadAllAssetsByTag(selectedChild_ ? selectedChild_->id : 0);
}

bool JizhangAssetManageState::isSelectedRoot(qsizetype index) const {
    return selectedRoot_ && rootTags_.at(index).record == selectedRoot_->record;
}

bool JizhangAssetManageState::isSelectedChild(qsizetype index) const {
    return selectedChild_ && childTags_.at(index).record == selectedChild_->record;
}

void JizhangAssetManageState::setSelected(qsizetype row, bool selected) {
    assets_[row].insert(selectedKey, selected);
    Q_EMIT selectionChanged();
}

void JizhangAssetManageState::setAllSelected(bool selected) {
    for (QJsonObject &asset : assets_)
        asset.insert(selectedKey, selected);
    Q_EMIT selectionChanged();
}

bool JizhangAssetManageState::allSelected() const {
    // all_of is true for an empty list, so without the first test the heading's box would be
    // ticked over an empty table.
    return !assets_.isEmpty() && std::ranges::all_of(assets_, [](const QJsonObject &asset) {
        return asset.value(selectedKey).toBool();
    });
}

// Also shows the message when nothing is ticked, so callers only need to return on an empty list.
QList<qint64> JizhangAssetManageState::getSelectedId() const {
    QList<qint64> ids;
    for (const QJsonObject &asset : assets_)
        if (asset.value(selectedKey).toBool())
            ids.append(idOf(asset));
    if (ids.isEmpty())
        showErrorToast(QStringLiteral("请至少选择一条资产"), 1);
    return ids;
}

int JizhangAssetManageState::getMaxTagsLen() const {
    // Starts at 1, so the page's tag column keeps the width of one chip even when no asset has a
    // tag.
    qsizetype most = 1;
    for (const QJsonObject &asset : assets_)
        most = std::max(most, asset.value(tagsKey).toArray().size());
    return int(most);
}

// Adds an empty entry for an unknown asset. The append may move the list, so a returned reference
// must not be used after a call for another asset.
JizhangAssetManageState::EditEntry &JizhangAssetManageState::entryOf(qint64 assetId) {
    const auto found = std::ranges::find(entries_, assetId, &EditEntry::id);
    if (found != entries_.end())
        return *found;
    entries_.append({assetId, {}, {}});
    return entries_.last();
}

// Looks only at the assets now listed, and at prices only where the user can type one. The texts
// are compared, so the same number typed in another form counts as an edit. An asset without an
// entry counts as unedited.
bool JizhangAssetManageState::hasUnsavedEdits() const {
    return std::ranges::any_of(assets_, [this](const QJsonObject &asset) {
        const auto entry = std::ranges::find(entries_, idOf(asset), &EditEntry::id);
        return entry != entries_.end() &&
               (entry->num != shownNumber(asset.value(QStringLiteral("num"))) ||
                (userPriced(asset) && entry->price != shownNumber(asset.value(QStringLiteral("price")))));
    });
}

// Both flags can be set at once, by different rows. A row without an entry counts as unchanged.
JizhangAssetManageState::QuantityChanges JizhangAssetManageState::quantityChanges() const {
    QuantityChanges changes;
    for (const QJsonObject &asset : assets_) {
        const auto edited = std::ranges::find(entries_, idOf(asset), &EditEntry::id);
        const int change = edited == entries_.end() ? 0 : quantityChange(edited->num, asset.value(QStringLiteral("num")));
        changes.raised = changes.raised || change > 0;
        changes.lowered = changes.lowered || change < 0;
    }
    return changes;
}

// Pairs every listed asset with its typed numbers and the funding for its direction: rows going
// from 10 to 12, 5 to 3 and 7 to 7 get `raised`, `lowered` and an empty string. A price the user
// cannot edit is sent back as it was listed.
QList<JizhangAssetManageState::SaveEntry> JizhangAssetManageState::saveEntries(const QString &raised,
                                                                              const QString &lowered) {
    QList<SaveEntry> entries;
    for (const QJsonObject &asset : assets_) {
        const EditEntry &edited = entryOf(idOf(asset));
        const int change = quantityChange(edited.num, asset.value(QStringLiteral("num")));
        entries.append({edited.id, edited.num,
                        userPriced(asset) ? QJsonValue(edited.price) : asset.value(QStringLiteral("price")),
                        change > 0 ? raised : change < 0 ? lowered : QString()});
    }
    return entries;
}

bool JizhangAssetManageState::entriesPass() {
    // The fundings are left empty because only quantity and price are checked. The first problem
    // is shown and ends the loop.
    for (const SaveEntry &entry : saveEntries({}, {})) {
        if (const std::optional<QString> error = entryError(entry)) {
            showErrorToast(*error, 2);
            return false;
        }
    }
    return true;
}

QCoro::Task<> JizhangAssetManageState::saveAll(QString raised, QString lowered) {
    // Checked again although confirmSave did so, because the fields may have changed since the
    // dialog was opened.
    if (saving_ || assets_.isEmpty() || !entriesPass())
        co_return;
    // The body is complete before the wait, so typing during the request does not alter what is
    // sent.
    QJsonArray body;
    for (const SaveEntry &entry : saveEntries(raised, lowered)) {
        QJsonObject row{{idKey, entry.id}, {QStringLiteral("num"), entry.num}, {QStringLiteral("price"), entry.price}};
        if (!entry.funding.isEmpty())
            row.insert(QStringLiteral("funding"), entry.funding);
        body.append(row);
    }
    // Lives until the coroutine ends, and so across the co_await. It is given saving_, the flag
    // tested at the top.
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/assets/save_all/") + accountId_, body); });
    showToastForAllPlatform(QStringLiteral("保存成功!"), 1);
    resetAssetList();
    markChanged();
}

// Parameters are taken by value, so the coroutine has its own copy of the funding while the
// request waits.
QCoro::Task<> JizhangAssetManageState::removeBiaodi(qint64 assetId, QString funding) {
    if (saving_)
        co_return;
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] {
        return http().post(QStringLiteral("/jizhang/assets/del/") + accountId_, QJsonArray{assetId},
                           fundingQuery(funding));
    });
    resetAssetList();
    markChanged();
}

QCoro::Task<> JizhangAssetManageState::removBatcheBiaodi(QList<qint64> ids, QString funding) {
    co_await guarded(this, [&] {
        return http().post(QStringLiteral("/jizhang/assets/del/") + accountId_, idArray(ids), fundingQuery(funding));
    });
    showToastForAllPlatform(QStringLiteral("删除成功"), 1);
    resetAssetList();
    markChanged();
}

QCoro::Task<> JizhangAssetManageState::removeTag(qint64 assetId, qint64 tagId) {
    if (saving_)
        co_return;
    const QString path = QStringLiteral("/jizhang/assets/remove_tag/%1/%2/%3").arg(accountId_).arg(assetId).arg(tagId);
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] { return http().post(path, QJsonArray{assetId}); });
    resetAssetList();
    markChanged();
}

bool JizhangAssetManageState::prepareBatchTagging() {
    // Counted before the ticks are looked at, so that an attempt with nothing ticked also outdates
    // a tag request that is still waiting.
    ++taggingOpenings_;
    const QList<qint64> ids = getSelectedId();
    if (ids.isEmpty())
        return false;
    setDrawerMode(tagDrawer);
    // A single asset's chooser starts from the tags it already has. For several the list is
    // emptied, so that ids from an earlier opening do not appear.
    if (ids.size() == 1)
        _loadAssetAddedTags(ids.first());
    else
        drawer_->setTagIds({});
    return true;
}

QCoro::Task<> JizhangAssetManageState::_loadAssetAddedTags(qint64 assetId) {
    const QString path = QStringLiteral("/jizhang/assets/get_tags/") + QString::number(assetId);
    const quint64 opening = taggingOpenings_;
    const QJsonValue reply = co_await guarded(this, [&] { return http().get(path); });
    // Opened again since (for other assets, or with none ticked): these tags are no longer wanted.
    if (opening != taggingOpenings_)
        co_return;
    QList<qint64> ids;
    for (const QJsonValue &id : reply.toArray())
        ids.append(id.toVariant().toLongLong());
    drawer_->setTagIds(ids);
}

QCoro::Task<> JizhangAssetManageState::batchAddTags(QList<qint64> chosen) {
    if (saving_)
        co_return;
    if (chosen.isEmpty()) {
        showErrorToast(QStringLiteral("请至少选择一个标签"), 1);
        co_return;
    }
    // The ticks are read when the choice is confirmed, not when the drawer was opened. With none
    // left, getSelectedId shows the message.
    const QList<qint64> assets = getSelectedId();
    if (assets.isEmpty())
        co_return;
    const QJsonObject body{{QStringLiteral("account_id"), accountId_},
                           {QStringLiteral("asset_ids"), idArray(assets)},
                           {QStringLiteral("tag_ids"), idArray(chosen)}};
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/assets/add_tags"), body); });
    markChanged();
    showToastForAllPlatform(QStringLiteral("添加成功"), 1);
    resetAssetList();
    // The early returns above do not emit this, so after a refused choice the page leaves the
    // drawer open.
    Q_EMIT tagsAdded();
}

// Called by the entry form through the callback the page gives it. Nothing is posted here; the
// list is only brought up to date.
void JizhangAssetManageState::assetAdded() {
    resetAssetList();
    markChanged();
}

void JizhangAssetManageState::setDrawerMode(const QString &mode) { drawer_->setMode(mode); }

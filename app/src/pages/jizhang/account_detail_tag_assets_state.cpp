/*
 * Keeps a choice of root and child tag, the chosen root's groups and the chosen child's assets,
 * and emits changed() as they move. loadTagsData() fills the tree and chooses the first root and
 * child; tapRoot() and tapChild() move the choice and request what it needs. The selection is set
 * before a request goes out, because a reply is compared with it on arrival and dropped when it no
 * longer matches. Rows keep the received amount beside the shown one, so the eye needs no new
 * request.
 */
#include "pages/jizhang/account_detail_tag_assets_state.h"

#include <QJsonArray>
#include <cmath>

#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/number_text.h"
#include "utils/string_extensions.h"
#include "utils/utils.h"

namespace {

// A fraction of 1, not a percentage: a group at 0.016 gets its label, "1.6%" after the name, and
// one at exactly 0.015 gets none.
constexpr double labelledRate = 0.015;

HttpService &http() { return Registry::find<HttpService>(); }

qint64 idOf(const QJsonObject &tag) { return tag.value(QStringLiteral("id")).toInteger(); }

QList<QJsonObject> childrenOf(const QJsonObject &root) { return zhishu::objectsOf(root.value(QStringLiteral("children"))); }

}  // namespace

AccountTagAssetsViewState::AccountTagAssetsViewState(QString accountId, QObject *parent)
    : QObject(parent), accountId_(std::move(accountId)) {}

QCoro::Task<> AccountTagAssetsViewState::loadTagsData() {
    const QJsonValue reply = co_await guarded(this, [] { return http().get(QStringLiteral("/jizhang/tags/tree")); });
    QList<QJsonObject> tree = zhishu::objectsOf(reply);
    for (QJsonObject &root : tree) {
        QJsonArray children = root.value(QStringLiteral("children")).toArray();
        if (children.isEmpty())
            continue;
        // Appended last, so that index 0, the child chosen first, is a tag from the tree itself.
        children.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("无标签")}, {QStringLiteral("id"), 0}});
        root.insert(QStringLiteral("children"), children);
    }
    roots_ = tree;
    if (roots_.isEmpty()) {
        // Nothing to choose: what the old tree showed goes, and replies still on their way for it
        // find no chosen root and are dropped.
        selectedRoot_ = -1;
        selectedChild_ = -1;
        children_.clear();
        groups_.clear();
        rows_.clear();
        Q_EMIT changed();
        co_return;
    }
    // Has to precede the group request, whose reply is kept only while selectedRootId() still
    // gives this root's id.
    selectedRoot_ = 0;
    children_ = childrenOf(roots_.first());
    _loadTagsGroupData(idOf(roots_.first()));
    selectedChild_ = children_.isEmpty() ? -1 : 0;
    Q_EMIT changed();
    if (!children_.isEmpty())
        _loadAllAssetsByTag(idOf(children_.first()));
}

QCoro::Task<> AccountTagAssetsViewState::_loadTagsGroupData(qint64 rootId) {
    const QString path = QStringLiteral("/jizhang/assets/tag_group/%1/%2").arg(accountId_).arg(rootId);
    const QJsonValue reply = co_await guarded(this, [&] { return http().get(path); });
    // The user may have moved to another root while this one's groups were on their way.
    if (selectedRootId() != rootId)
        co_return;
    groups_ = zhishu::objectsOf(reply);
    Q_EMIT changed();
}

QCoro::Task<> AccountTagAssetsViewState::_loadAllAssetsByTag(qint64 childId) {
    // Read before the wait and compared after it together with the child: the child id alone can't
    // tell replies apart, since the "无标签" children of different roots share id 0.
    const qint64 rootId = selectedRootId();
    const QString path = QStringLiteral("/jizhang/assets/list/%1/%2/%3").arg(accountId_).arg(rootId).arg(childId);
    const QJsonValue reply = co_await guarded(this, [&] { return http().get(path); });
    if (selectedRootId() != rootId || selectedChildId() != childId)
        co_return;
    rows_ = zhishu::objectsOf(reply);
    for (QJsonObject &row : rows_)
        row.insert(QStringLiteral("total_back"), row.value(QStringLiteral("total")));
    // Also masks rows that arrive while the eye is closed, and emits the changed() for this load.
    switchAssetMoney();
}

void AccountTagAssetsViewState::tapRoot(qsizetype index) {
    if (index == selectedRoot_ || index < 0 || index >= roots_.size())
        return;
    selectedRoot_ = index;
    const QJsonObject &root = roots_[index];
    children_ = childrenOf(root);
    // A childless root has no groups or rows to show, so nothing is requested and the previous
    // root's are cleared at once.
    if (children_.isEmpty())
        groups_.clear();
    else
        _loadTagsGroupData(idOf(root));
    selectedChild_ = children_.isEmpty() ? -1 : 0;
    if (children_.isEmpty())
        rows_.clear();
    Q_EMIT changed();
    if (!children_.isEmpty())
        _loadAllAssetsByTag(idOf(children_.first()));
}

void AccountTagAssetsViewState::tapChild(qsizetype index) {
    if (index == selectedChild_ || index < 0 || index >= children_.size())
        return;
    selectedChild_ = index;
    // Emitted before the request, so that the new choice shows at once; the previous child's rows
    // stay until the reply.
    Q_EMIT changed();
    _loadAllAssetsByTag(idOf(children_[index]));
}

void AccountTagAssetsViewState::toggleEye() {
    eyeShown_ = !eyeShown_;
    switchAssetMoney();
}

void AccountTagAssetsViewState::switchAssetMoney() {
    for (QJsonObject &row : rows_)
        row.insert(QStringLiteral("total"), eyeShown_ ? row.value(QStringLiteral("total_back")) : QJsonValue(mask));
    Q_EMIT changed();
}

QString AccountTagAssetsViewState::shareText(const QJsonValue &rate) {
    // Tenths of a percent, halves up as the rate is written: 0.2345 is 234.49999… tenths in binary.
    const double tenths = getDoubleFrom(rate) * 1000;
    // For 0.2345 the nudge of 0.000001 lifts the tenths over 234.5, round() makes 235 and the
    // division 23.5. copysign nudges a negative rate away from zero too, so -0.2345 gives -23.5%.
    return QString::number(std::round(tenths + std::copysign(1e-6, tenths)) / 10, 'f', 1) + QLatin1Char('%');
}

QString AccountTagAssetsViewState::amountText(const QJsonObject &row) {
    return withThousandsSeparators(zhishu::valueText(row.value(QStringLiteral("total")))) + QLatin1Char(' ') +
           StringUtils::currencyName(row.value(QStringLiteral("currency")).toString());
}

QString AccountTagAssetsViewState::groupLabel(const QJsonObject &group) {
    const QJsonValue rate = group.value(QStringLiteral("rate"));
    if (getDoubleFrom(rate) <= labelledRate)
        return {};
    return group.value(QStringLiteral("tag_name")).toString() + QLatin1Char(':') + shareText(rate);
}

qint64 AccountTagAssetsViewState::selectedRootId() const {
    return selectedRoot_ < 0 || selectedRoot_ >= roots_.size() ? -1 : idOf(roots_[selectedRoot_]);
}

// No choice gives -1 rather than 0, because 0 is a usable id, that of "无标签".
qint64 AccountTagAssetsViewState::selectedChildId() const {
    return selectedChild_ < 0 || selectedChild_ >= children_.size() ? -1 : idOf(children_[selectedChild_]);
}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AssetManageDrawerController;

// One account's assets in an editable table, filtered by tag: the two filter rows, the edited
// quantities and prices, and the bulk operations (save, delete, tagging). `changed` records that
// something was written, so the account detail reloads when the screen is left by its back arrow.
class JizhangAssetManageState : public QObject {
    Q_OBJECT
public:
    static inline const QString noTagName = QStringLiteral("无标签资产");
    static inline const QString addDrawer = QStringLiteral("add");
    static inline const QString tagDrawer = QStringLiteral("tag");
    static inline const QString tagManageDrawer = QStringLiteral("tag_manage");

    // A tag of a filter row. Each load makes new records: one counts as selected only while it is
    // the very record chosen, so a reloaded row shows nothing highlighted until tapped.
    struct Tag {
        qint64 id = 0;
        QString name;
        quint64 record = 0;
        qint64 parentId = 0;  // the root of a child tag
    };
    // The two editable texts of an asset ever listed, kept for the life of the screen.
    struct EditEntry {
        qint64 id = 0;
        QString num;
        QString price;
    };

    // What the save sends for one asset: the fields' texts, or the received price of an asset
    // whose price the system updates, and what balances a changed quantity ("" for none sent).
    struct SaveEntry {
        qint64 id;
        QString num;
        QJsonValue price;
        QString funding;
    };

    explicit JizhangAssetManageState(QString accountId, QObject *parent = nullptr);

    // An asset whose price the user enters (item_type 0), not one the price update keeps.
    static bool userPriced(const QJsonObject &asset);

    // Root tags and all assets again; the selections and the child row stay as they are.
    void refreshAll();
    QCoro::Task<> _loadRootTags();
    QCoro::Task<> _loadAllAssets();
    QCoro::Task<> _loadChildTags(qint64 rootId);
    // The assets carrying child tag `n`; all of them for 0; those without any tag below 0.
    QCoro::Task<> _loadAllAssetsByTag(qint64 n);
    // The list again under the present filter, after a change.
    void resetAssetList();
    // The tags may have been edited in the tag manager: both rows again; a selected root or child
    // that is gone is let go, and the list is loaded again under what remains.
    QCoro::Task<> tagsEdited();

    void chooseRoot(qsizetype index);
    void chooseChild(qsizetype index);
    [[nodiscard]] bool isSelectedRoot(qsizetype index) const;
    [[nodiscard]] bool isSelectedChild(qsizetype index) const;

    void setSelected(qsizetype row, bool selected);
    void setAllSelected(bool selected);
    [[nodiscard]] bool allSelected() const;
    // The ticked assets' ids in list order; with none, the toast that asks for one.
    [[nodiscard]] QList<qint64> getSelectedId() const;
    // The most tags one asset carries, at least 1: the tag column's width in chips.
    [[nodiscard]] int getMaxTagsLen() const;
    [[nodiscard]] EditEntry &entryOf(qint64 assetId);
    // Whether a listed asset's quantity or price field holds other than its stored value.
    [[nodiscard]] bool hasUnsavedEdits() const;

    // Whether the typed quantities raise or lower any listed asset's: each asks how its money is
    // balanced.
    struct QuantityChanges {
        bool raised = false;
        bool lowered = false;
    };
    [[nodiscard]] QuantityChanges quantityChanges() const;
    // The save's checks of every listed row, in order: false, with the first problem in a toast,
    // when one fails.
    [[nodiscard]] bool entriesPass();
    // Every listed asset's quantity and price, checked in order; sent only when all pass. A raised
    // quantity is balanced by `raised`, a lowered one by `lowered` (funding keys; "" sends none).
    QCoro::Task<> saveAll(QString raised = {}, QString lowered = {});
    // The deletes: each asset's value goes where `funding` says ("" sends nothing).
    QCoro::Task<> removeBiaodi(qint64 assetId, QString funding = {});
    // The ticked assets, once confirmed in the dialog that follows the request.
    QCoro::Task<> removBatcheBiaodi(QList<qint64> ids, QString funding = {});
    QCoro::Task<> removeTag(qint64 assetId, qint64 tagId);
    // Drawer mode and chosen tags for tagging the ticked assets; false with nothing ticked.
    bool prepareBatchTagging();
    QCoro::Task<> _loadAssetAddedTags(qint64 assetId);
    // Adds the chosen tags (the chooser's list, empty when it is not there) to the ticked assets;
    // `tagsAdded` follows success.
    QCoro::Task<> batchAddTags(QList<qint64> chosen);
    // The entry form added an asset.
    void assetAdded();
    void setDrawerMode(const QString &mode);

    [[nodiscard]] const QString &accountId() const { return accountId_; }
    [[nodiscard]] const QList<QJsonObject> &assets() const { return assets_; }
    [[nodiscard]] const QList<Tag> &rootTags() const { return rootTags_; }
    [[nodiscard]] const QList<Tag> &childTags() const { return childTags_; }
    [[nodiscard]] bool changed() const { return changed_; }
    [[nodiscard]] AssetManageDrawerController &drawerController() const { return *drawer_; }

Q_SIGNALS:
    void rootTagsChanged();
    void childTagsChanged();
    void assetsChanged();
    void selectionChanged();
    void tagsAdded();

private:
    QList<Tag> tagsOf(const QJsonValue &reply, qint64 parentId = 0);
    QList<SaveEntry> saveEntries(const QString &raised, const QString &lowered);
    void markChanged() { changed_ = true; }

    QString accountId_;
    AssetManageDrawerController *drawer_;
    QList<QJsonObject> assets_;
    QList<EditEntry> entries_;
    QList<Tag> rootTags_;
    std::optional<Tag> selectedRoot_;
    QList<Tag> childTags_;
    std::optional<Tag> selectedChild_;
    quint64 nextRecord_ = 1;
    // Counts the list loads and the batch tagging openings: only the latest one's reply is used.
    quint64 listLoads_ = 0;
    quint64 taggingOpenings_ = 0;
    bool changed_ = false;
    bool saving_ = false;  // a write of the bar, a long press or the tag drawer is out (SaveInFlight)
};

#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class FrozenColumnTable;
class JizhangAssetManageState;
class QCheckBox;
class QHBoxLayout;
class QJsonArray;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SideDrawer;
class TagChoose;
class TapTooltip;

// "资产批量管理": an account's assets (the route's "account_id") in an editable table, filtered by
// tag, with the bulk operations in a bar at the bottom and the entry form, tag chooser or tag
// manager in a side drawer. The back arrow hands back whether anything was written.
class JizhangAssetManage : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 420;

    explicit JizhangAssetManage(const QString &accountId, QWidget *parent = nullptr);

    [[nodiscard]] JizhangAssetManageState &state() const { return *state_; }
    // The asset table as last drawn.
    [[nodiscard]] FrozenColumnTable *table() const { return table_; }
    // The open side drawer, if any.
    [[nodiscard]] SideDrawer *drawer() const;
    // The tag chooser of the open tag drawer, if any.
    [[nodiscard]] TagChoose *chooser() const;

protected:
    // Delete asks to delete the ticked assets.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createBody();
    QScrollArea *createFilterRow(const QString &objectName, QHBoxLayout *&buttons);
    void redrawRoots();
    void redrawChildren();
    void createAssetTable();
    void redrawSelection();
    QWidget *createHeaderTickBox();
    QWidget *createPriceHeading();
    QWidget *createField(qint64 assetId, bool price);
    QWidget *createTagChips(qint64 assetId, const QJsonArray &tags);
    QWidget *createBottomBar();
    QToolButton *barButton(const QString &objectName, const QPixmap &sign, const QString &tooltip,
                           std::function<void()> action);
    void openDrawer(const QString &mode);
    QWidget *createTagDrawer();
    void showChooser();
    void batchTagging();
    void confirmBatchDelete();
    // Asks "删除资产「…」?" and where the assets' value goes, then runs `remove` with that choice.
    void confirmDelete(const QStringList &names, std::function<QCoro::Task<>(QString)> remove);
    // The bar's save: asks how changed quantities are balanced first, when any changed.
    void confirmSave();
    // Runs `discard` at once, or once the user agrees to drop the quantity and price edits.
    void unlessUnsaved(const std::function<void()> &discard);

    JizhangAssetManageState *state_;
    TapTooltip *tooltip_;
    QHBoxLayout *rootButtons_ = nullptr;
    QScrollArea *childRow_ = nullptr;
    QHBoxLayout *childButtons_ = nullptr;
    QVBoxLayout *tableSlot_ = nullptr;
    FrozenColumnTable *table_ = nullptr;
    QCheckBox *tickAll_ = nullptr;
    QToolButton *add_ = nullptr;
    QWidget *bottomBar_ = nullptr;
    QPointer<SideDrawer> drawer_;
    QPointer<QVBoxLayout> chooserSlot_;
    QPointer<TagChoose> chooser_;
};

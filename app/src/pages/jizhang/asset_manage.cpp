/*
 * Builds the page on which an account's assets are edited in bulk, and redraws parts of it when
 * the state object signals a change. A click calls a method of state_, which talks to the server
 * and emits a signal; slots connected in the constructor then rebuild the filter rows or the
 * table, or set the tick boxes, from what the state holds. Typed quantities and prices go straight
 * into the state's edit entries, so a rebuilt field finds its text there. Deleting, and saving
 * when quantities changed, first ask in a ConfirmDialog where the money goes or comes from, and
 * hand the chosen key to the state.
 */
#include "pages/jizhang/asset_manage.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "controller/asset_manage_drawer_ctl.h"
#include "navigator.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/asset_manage_state.h"
#include "pages/jizhang/funding.h"
#include "pages/jizhang/tag_choose.h"
#include "pages/jizhang/tag_manage.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "utils/clear_layout.h"
#include "utils/icons.h"
#include "utils/show_toast.h"
#include "utils/string_extensions.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/context_menu.h"
#include "widgets/flow_layout.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/long_press.h"
#include "widgets/side_drawer.h"
#include "widgets/tap_tooltip.h"

namespace {

constexpr int rowHeight = 40;
constexpr int fieldHeight = 30;
constexpr int tagColumnWidth = 100;  // per chip of the most tagged asset
constexpr int signSize = 24;
// Side of the round add button. The 28px border-radius in its style is half of this, so the two
// have to change together.
constexpr int addButtonSize = 56;
const QColor red(0xF4, 0x43, 0x36);

// Positions in the column list of createAssetTable, in the same order. Adding or moving a column
// means changing this list, the column list and the row literal there.
enum AssetColumn { TickColumn, NameColumn, NumColumn, TagsColumn, PriceColumn, ActionColumn };

// `size` is the side of the icon, not of the button. The button is returned without a parent, so
// the caller has to put it into a widget or layout that takes it over.
QToolButton *signButton(const QString &objectName, const QIcon &sign, int size) {
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(sign);
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A tag of a filter row: white on blue when it is the selected one.
QPushButton *filterButton(const QString &name, bool selected) {
    auto *button = new QPushButton(name);
    button->setObjectName(QStringLiteral("filterTag"));
    // Checkable so that the :checked rule of the style applies. A click therefore toggles the
    // button by itself, before the state has had its say.
    button->setCheckable(true);
    button->setChecked(selected);
    button->setFixedHeight(30);
    button->setMinimumWidth(64);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; font-size: 12px; font-weight: bold;"
                                         " color: black; background: transparent; border-radius: 4px; }"
                                         "QPushButton:checked { color: white; background: #2196F3; }"));
    return button;
}

// Centres `inner` vertically in a table cell.
QWidget *cellBox(QWidget *inner, Qt::Alignment alignment = Qt::AlignCenter) {
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    // Adding `inner` to the layout makes the box its parent, which is what lets redrawSelection
    // find a tick box with findChild on its cell.
    layout->addWidget(inner, 0, alignment);
    return box;
}

// A dialog's content: its question over the funding choices added with fundingChoice.
QWidget *fundingContent(const QString &question) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *text = new QLabel(question, content);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return content;
}

// A row "资金来源" or "资金去向" of `content`, its first choice chosen.
JoinedToggleButtons *fundingChoice(QWidget *content, const QString &label, const QStringList &choices,
                                   const QString &objectName) {
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, content));
    auto *choice = new JoinedToggleButtons(choices, 0, 13, content);
    choice->setObjectName(objectName);
    row->addWidget(choice);
    row->addStretch();
    // The cast relies on `content` coming from fundingContent, whose layout is a QVBoxLayout.
    static_cast<QVBoxLayout *>(content->layout())->addLayout(row);
    return choice;
}

// Turns the position of the chosen toggle into the key at the same position of funding::keys, so
// the choices shown must be in the order of the keys. A null `choice` means the question was not
// asked and gives an empty string, for which the state sends no funding.
QString chosenKey(const JoinedToggleButtons *choice) {
    return choice ? funding::keys.value(choice->selected()) : QString();
}

}  // namespace

// Builds, then connects, then loads. childButtons_, childRow_ and tableSlot_ must exist before
// redrawChildren and createAssetTable run, and the signals must be connected before refreshAll,
// whose replies are shown only through them.
JizhangAssetManage::JizhangAssetManage(const QString &accountId, QWidget *parent)
    : QWidget(parent), state_(new JizhangAssetManageState(accountId, this)), tooltip_(new TapTooltip(this)) {
    // A click beside the table still leaves the keyboard here, for Delete.
    setFocusPolicy(Qt::ClickFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QToolButton *back = signButton(QStringLiteral("appBarBack"), icon(IconKind::Back, 22, theme::text), 22);
    // Leaving the page drops the typed edits, so the navigator is called only from inside
    // unlessUnsaved. changed() is read at that moment, not when the arrow is built.
    connect(back, &QToolButton::clicked, this,
            [this] { unlessUnsaved([this] { Registry::find<Navigator>().back(state_->changed()); }); });
    QToolButton *tagManage = signButton(QStringLiteral("tagManage"), icon(IconKind::Label, 22, theme::primary), 22);
    connect(tagManage, &QToolButton::clicked, this,
            [this] { openDrawer(JizhangAssetManageState::tagManageDrawer); });
    outer->addWidget(createAppbar(QStringLiteral("资产批量管理"), back, tagManage));
    outer->addWidget(createBody(), 1);
    bottomBar_ = createBottomBar();
    outer->addWidget(bottomBar_);

    // Not in a layout: it floats over the page and resizeEvent places it. It is created after the
    // body and the bar, so it is stacked above them.
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("newAsset"));
    add_->setIcon(icon(IconKind::Add, 28, Qt::white));
    add_->setIconSize(QSize(28, 28));
    add_->setFixedSize(addButtonSize, addButtonSize);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral("QToolButton { background: #2196F3; border: none; border-radius: 28px; }"));
    connect(add_, &QToolButton::clicked, this, [this] { openDrawer(JizhangAssetManageState::addDrawer); });

    connect(state_, &JizhangAssetManageState::rootTagsChanged, this, &JizhangAssetManage::redrawRoots);
    connect(state_, &JizhangAssetManageState::childTagsChanged, this, &JizhangAssetManage::redrawChildren);
    connect(state_, &JizhangAssetManageState::assetsChanged, this, &JizhangAssetManage::createAssetTable);
    connect(state_, &JizhangAssetManageState::selectionChanged, this, &JizhangAssetManage::redrawSelection);
    // The request may end after the user has closed the drawer, so drawer_ is tested: the QPointer
    // is null once a closed drawer has been deleted.
    connect(state_, &JizhangAssetManageState::tagsAdded, this, [this] {
        if (drawer_)
            drawer_->close();
    });
    // The tags of a single ticked asset are fetched from the server and may arrive after the
    // drawer was built, so the chooser is drawn again when the list is set.
    connect(&state_->drawerController(), &AssetManageDrawerController::tagIdsChanged, this, &JizhangAssetManage::showChooser);
    // Draws the page before there is data: the child row collapses and the table shows its empty
    // text. This also gives table_ and tickAll_ their first values, which redrawSelection uses
    // without a test.
    redrawChildren();
    createAssetTable();
    state_->refreshAll();
}

QWidget *JizhangAssetManage::createBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(15, 0, 15, 0);
    column->setSpacing(0);
    column->addSpacing(10);
    auto *title = new QLabel(QStringLiteral("按标签筛选资产"));
    setTextStyle(title, 16, true, theme::primary);
    column->addWidget(title);
    column->addSpacing(10);
    column->addWidget(createFilterRow(QStringLiteral("rootRow"), rootButtons_));
    column->addSpacing(10);
    childRow_ = createFilterRow(QStringLiteral("childRow"), childButtons_);
    column->addWidget(childRow_);
    column->addSpacing(10);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EDEDED;"));
    column->addWidget(divider);
    // Only the slot is kept, since createAssetTable puts a new table into it whenever the list is
    // loaded. It has the column's only stretch, so spare height goes to the table.
    tableSlot_ = new QVBoxLayout;
    tableSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tableSlot_, 1);
    column->addSpacing(50);
    return body;
}

// `buttons` is an output: it is pointed at the row's layout, so that the redraw methods can clear
// and refill the row without touching the scroll area around it.
QScrollArea *JizhangAssetManage::createFilterRow(const QString &objectName, QHBoxLayout *&buttons) {
    auto *row = new QWidget;
    buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidget(row);
    // The row widget grows to the width of the viewport, where the stretch added after the buttons
    // keeps them to the left. A longer row keeps its own width and is scrolled.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(35);
    return scroll;
}

// The clicks capture an index into rootTags() as it is at this drawing, so a change of that list
// has to be followed by rootTagsChanged before the next click.
void JizhangAssetManage::redrawRoots() {
    clearLayout(rootButtons_);
    for (qsizetype i = 0; i < state_->rootTags().size(); ++i) {
        QPushButton *button = filterButton(state_->rootTags()[i].name, state_->isSelectedRoot(i));
        // Redrawn by the state: the click never toggles the button itself.
        connect(button, &QPushButton::clicked, this, [this, i, button] {
            // The click has already toggled the button, so its look is put back first. For the
            // root already selected chooseRoot returns without a signal, and the button would
            // otherwise stay unchecked. For another root it redraws the row at once, so `button`
            // must not be used after that call.
            button->setChecked(state_->isSelectedRoot(i));
            state_->chooseRoot(i);
        });
        rootButtons_->addWidget(button);
    }
    rootButtons_->addStretch();
}

void JizhangAssetManage::redrawChildren() {
    clearLayout(childButtons_);
    for (qsizetype i = 0; i < state_->childTags().size(); ++i) {
        QPushButton *button = filterButton(state_->childTags()[i].name, state_->isSelectedChild(i));
        // Nothing is put back here, unlike in redrawRoots: chooseChild emits childTagsChanged on
        // both of its paths, so the row is redrawn after a click in either case.
        connect(button, &QPushButton::clicked, this, [this, i] { state_->chooseChild(i); });
        childButtons_->addWidget(button);
    }
    childButtons_->addStretch();
    // Without child tags the row shrinks to one pixel and the table below gets the height.
    childRow_->setFixedHeight(state_->childTags().isEmpty() ? 1 : 35);
}

// Builds a complete new table from the state's list and swaps it in for the old one. Tick boxes
// capture their row, the other widgets the asset's id; the row stays right because a new list
// comes with assetsChanged and so with a new table.
void JizhangAssetManage::createAssetTable() {
    const int maxTags = state_->getMaxTagsLen();
    const QList<FrozenColumnTable::Column> columns = {
        {QString(), 40, false},
        {QStringLiteral("名称"), 0, false, Qt::AlignLeft},
        {QStringLiteral("数量"), 150, false},
        {QStringLiteral("标签"), tagColumnWidth * maxTags, false},
        {QStringLiteral("价格"), 150, false},
        {QStringLiteral("操作"), 50, false},
    };
    // With 3 tags on the most tagged asset the tag column is 300 wide and the total 850. The 550
    // covers 40 + 150 + 150 + 50 = 390 for the other sized columns and 160 more, the name column
    // being the one listed with width 0.
    auto *table = new FrozenColumnTable(columns, 550 + tagColumnWidth * maxTags, rowHeight, nullptr, 2);
    table->setObjectName(QStringLiteral("assetTable"));
    table->setEmptyText(QStringLiteral("暂无资产"));
    table->setSingleLineCells();

    const QList<QJsonObject> &assets = state_->assets();
    QList<QList<FrozenColumnTable::Cell>> rows;
    for (const QJsonObject &asset : assets) {
        // A price the system updates is plain text; the others get a field below.
        const QString price = JizhangAssetManageState::userPriced(asset)
                                  ? QString()
                                  : StringUtils::removeZeroForDecimal(zhishu::valueText(asset.value(QStringLiteral("price"))));
        // The empty cells are places for the widgets set below. A row needs one cell per column,
        // in the order of AssetColumn.
        rows.append({{}, {asset.value(QStringLiteral("name")).toString()}, {}, {}, {price}, {}});
    }
    table->setRows(rows);
    for (qsizetype r = 0; r < assets.size(); ++r) {
        const QJsonObject &asset = assets[r];
        const qint64 id = asset.value(QStringLiteral("id")).toVariant().toLongLong();
        const int row = int(r);
        auto *tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("assetTick"));
        tick->setChecked(asset.value(QStringLiteral("selected")).toBool());
        // The click goes to the state, which emits selectionChanged, and redrawSelection then
        // brings this box and the one in the heading in line.
        connect(tick, &QCheckBox::clicked, this, [this, r](bool checked) { state_->setSelected(r, checked); });
        table->setCellWidget(row, TickColumn, cellBox(tick));
        table->setCellWidget(row, NumColumn, createField(id, false));
        table->setCellWidget(row, TagsColumn, createTagChips(id, asset.value(QStringLiteral("tags")).toArray()));
        // For other assets the cell keeps the price text set above, and there is no field through
        // which it could be edited.
        if (JizhangAssetManageState::userPriced(asset))
            table->setCellWidget(row, PriceColumn, createField(id, true));
        QToolButton *remove = signButton(QStringLiteral("removeAsset"), icon(IconKind::Remove, 20, red), 20);
        tooltip_->explain(remove, QStringLiteral("长按删除资产"));
        // The id and the name are copied into the action, because `asset` refers into a list that
        // is replaced at the next load, while a dialog may still be open.
        const QString name = asset.value(QStringLiteral("name")).toString();
        const auto deleteIt = [this, id, name] {
            confirmDelete({name}, [this, id](QString funding) { return state_->removeBiaodi(id, std::move(funding)); });
        };
        // Long press and context menu run the same action, and confirmDelete asks before a request
        // is sent.
        onLongPress(remove, deleteIt);
        ContextMenu::of(remove).add(QStringLiteral("删除"), deleteIt);
        table->setCellWidget(row, ActionColumn, cellBox(remove));
    }
    // Points tickAll_ at the box of the new table, so it has to come before redrawSelection below.
    table->setHeadingWidget(TickColumn, createHeaderTickBox());
    table->setHeadingWidget(PriceColumn, createPriceHeading());

    if (table_) {
        // deleteLater leaves the old table alive until the event loop runs again; hiding it keeps
        // it from showing beside the new one until then.
        table_->hide();
        table_->deleteLater();
    }
    table_ = table;
    tableSlot_->addWidget(table_);
    // Comes last because it reads table_ and tickAll_, which by now both belong to the new table.
    redrawSelection();
}

QWidget *JizhangAssetManage::createHeaderTickBox() {
    tickAll_ = new QCheckBox;
    tickAll_->setObjectName(QStringLiteral("tickAll"));
    // Connected to clicked, not toggled, so that redrawSelection can set the box without acting on
    // the assets. With three assets ticked and one then cleared, this box is unticked by code;
    // with toggled that would clear the other two as well.
    connect(tickAll_, &QCheckBox::clicked, state_, &JizhangAssetManageState::setAllSelected);
    return cellBox(tickAll_);
}

QWidget *JizhangAssetManage::createPriceHeading() {
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // This stretch and the one at the end centre the label and the help sign as a pair.
    row->addStretch();
    auto *label = new QLabel(QStringLiteral("价格"));
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #616161;"));
    row->addWidget(label);
    QToolButton *help = signButton(QStringLiteral("priceHelp"), icon(IconKind::Tips, 16, theme::tips), 16);
    tooltip_->explain(help, QStringLiteral("金融资产自动更新价格"));
    row->addWidget(help);
    row->addStretch();
    return heading;
}

// Copies the ticks from the state into the existing boxes, without rebuilding the table, so a
// field being typed in keeps its focus. It needs one table row per asset: if the list changed
// without a new table, the lookup could find no cell. With no assets only the heading's box is
// set.
void JizhangAssetManage::redrawSelection() {
    for (qsizetype r = 0; r < state_->assets().size(); ++r) {
        auto *tick = table_->cellWidget(int(r), TickColumn)->findChild<QCheckBox *>();
        tick->setChecked(state_->assets()[r].value(QStringLiteral("selected")).toBool());
    }
    tickAll_->setChecked(state_->allSelected());
}

// The quantity or price field of an asset, holding the asset's edit entry.
QWidget *JizhangAssetManage::createField(qint64 assetId, bool price) {
    auto *field = new QLineEdit;
    field->setObjectName(price ? QStringLiteral("priceField") : QStringLiteral("numField"));
    field->setPlaceholderText(price ? QStringLiteral("资产价格") : QStringLiteral("资产数量"));
    field->setFixedHeight(fieldHeight);
    field->setFrame(false);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (price)
        field->setTextMargins(0, 0, 0, 0);
    // entryOf adds an entry when the asset has none. The reference is used only to fill the field
    // and is not kept for the edits.
    JizhangAssetManageState::EditEntry &entry = state_->entryOf(assetId);
    field->setText(price ? entry.price : entry.num);
    // The entry is looked up at each edit: the list of entries may have grown and moved it.
    const auto store = [this, assetId, price](const QString &text) {
        JizhangAssetManageState::EditEntry &edited = state_->entryOf(assetId);
        (price ? edited.price : edited.num) = text;
    };
    // textEdited reports the user's typing but not setText or clear, so filling the field above
    // does not write back to the entry.
    connect(field, &QLineEdit::textEdited, this, store);
    QAction *clear = field->addAction(icon(IconKind::Clear, 16, QColor(0x9E, 0x9E, 0x9E)), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearField"));
    connect(clear, &QAction::triggered, field, [field, store] {
        field->clear();
        // clear() does not emit textEdited, so the entry is emptied by hand. Without this the
        // field would look empty while the old number was saved.
        store(QString());
        field->setFocus();
    });
    auto *box = cellBox(field);
    box->layout()->setContentsMargins(6, 0, 6, 0);
    // The cast holds because cellBox lays its content out with a QHBoxLayout.
    static_cast<QHBoxLayout *>(box->layout())->setStretch(0, 1);
    return box;
}

// An asset without tags gets a placeholder. Otherwise a chip is made per tag, carrying the two ids
// that removeTag needs, so it does not depend on the row.
QWidget *JizhangAssetManage::createTagChips(qint64 assetId, const QJsonArray &tags) {
    if (tags.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("--"));
        none->setObjectName(QStringLiteral("noTags"));
        return cellBox(none);
    }
    auto *cell = new QWidget;
    auto *flow = new FlowLayout(8, 5, cell);
    flow->setContentsMargins(4, 4, 4, 4);
    for (const QJsonValue &value : tags) {
        const QJsonObject tag = value.toObject();
        const qint64 tagId = tag.value(QStringLiteral("id")).toVariant().toLongLong();
        auto *chip = new QToolButton;
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setText(tag.value(QStringLiteral("name")).toString());
        chip->setIcon(icon(IconKind::Close, 10, red));
        chip->setIconSize(QSize(10, 10));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setLayoutDirection(Qt::RightToLeft);  // the cross after the name
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #D5D5D5; border-radius: 3px; color: #2196F3;"
                                           " font-size: 12px; padding: 1px 4px; spacing: 5px; background: white; }"));
        tooltip_->explain(chip, QStringLiteral("长按移除"));
        // Sent without a dialog, unlike deleting an asset. The chip itself is left alone: it goes
        // when the reloaded list brings a new table.
        const auto remove = [this, assetId, tagId] { state_->removeTag(assetId, tagId); };
        onLongPress(chip, remove);
        ContextMenu::of(chip).add(QStringLiteral("移除"), remove);
        flow->addWidget(chip);
    }
    return cell;
}

QWidget *JizhangAssetManage::createBottomBar() {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(barButton(QStringLiteral("saveAll"), iconPixmap(IconKind::Save, signSize, theme::text),
                             QStringLiteral("保存资产数量和价格修改"), [this] { confirmSave(); }));
    row->addWidget(barButton(QStringLiteral("batchTag"), iconPixmap(IconKind::NewLabel, signSize, theme::primary),
                             QStringLiteral("批量给资产新增标签"), [this] { batchTagging(); }));
    row->addWidget(barButton(QStringLiteral("batchDelete"), iconPixmap(IconKind::RemoveCircle, signSize, red),
                             QStringLiteral("批量删除资产"), [this] { confirmBatchDelete(); }));
    row->addWidget(barButton(QStringLiteral("refresh"), iconPixmap(IconKind::Refresh, signSize, theme::text),
                             QStringLiteral("刷新"), [this] {
                                 // A reload overwrites the edit entries with the stored values, so
                                 // the user is asked before typed numbers are lost.
                                 unlessUnsaved([this] {
                                     state_->refreshAll();
                                     showToastForAllPlatform(QStringLiteral("刷新成功"), 1);
                                 });
                             }));
    row->addSpacing(30);
    QToolButton *help = signButton(QStringLiteral("barHelp"), icon(IconKind::Tips, 18, theme::tips), 18);
    tooltip_->explain(help, QStringLiteral("长按图标获取操作提示"));
    row->addWidget(help);
    row->addStretch();
    return bar;
}

// A click runs `action` and a long press shows the hint, which is why the trigger is named here
// while the help signs use the default one.
QToolButton *JizhangAssetManage::barButton(const QString &objectName, const QPixmap &sign, const QString &tooltip,
                                           std::function<void()> action) {
    QToolButton *button = signButton(objectName, QIcon(sign), signSize);
    connect(button, &QToolButton::clicked, this, std::move(action));
    tooltip_->explain(button, tooltip, TapTooltip::Trigger::LongPress);
    return button;
}

// prepareBatchTagging goes first for two reasons: it returns false, having shown a message, when
// nothing is ticked, and with several assets ticked it empties the id list that the chooser reads
// when the drawer is built.
void JizhangAssetManage::batchTagging() {
    if (state_->prepareBatchTagging())
        openDrawer(JizhangAssetManageState::tagDrawer);
}

void JizhangAssetManage::confirmBatchDelete() {
    // getSelectedId shows the message itself when nothing is ticked, so returning is enough.
    const QList<qint64> ids = state_->getSelectedId();
    if (ids.isEmpty())
        return;
    QStringList names;
    for (const QJsonObject &asset : state_->assets())
        if (ids.contains(asset.value(QStringLiteral("id")).toVariant().toLongLong()))
            names.append(asset.value(QStringLiteral("name")).toString());
    // The ids are captured now, so the assets deleted are the ones named in the question even if
    // ticks or list change while the dialog is open.
    confirmDelete(names, [this, ids](QString funding) { return state_->removBatcheBiaodi(ids, std::move(funding)); });
}

// Serves both the single and the batch delete; they differ only in the names and in `remove`,
// which starts the request and returns its task.
void JizhangAssetManage::confirmDelete(const QStringList &names, std::function<QCoro::Task<>(QString)> remove) {
    QWidget *content = fundingContent(QStringLiteral("删除%1?").arg(deletedNames(QStringLiteral("资产"), names)));
    const JoinedToggleButtons *target = fundingChoice(content, QStringLiteral("资金去向"), funding::targets,
                                                      QStringLiteral("deleteFunding"));
    ConfirmDialog::open(this, QStringLiteral("删除确认"), content,
                        [remove = std::move(remove), target](ConfirmDialog &dialog) {
                            // The funding is read at this point and not earlier, because the user
                            // can change the toggle until the dialog is confirmed.
                            dialog.closeAfter(remove(chosenKey(target)));
                        });
}

// Numbers are checked before the question, so that nobody chooses a funding for a row that cannot
// be saved. If one quantity goes from 10 to 12 and another from 5 to 3, both rows of choices
// appear; if only a price was edited, saving starts without a dialog.
void JizhangAssetManage::confirmSave() {
    if (state_->assets().isEmpty() || !state_->entriesPass())
        return;
    const JizhangAssetManageState::QuantityChanges changes = state_->quantityChanges();
    if (!changes.raised && !changes.lowered) {
        state_->saveAll();
        return;
    }
    QWidget *content = fundingContent(QStringLiteral("持仓数量有变动，资金如何记?"));
    // A direction that did not occur leaves its pointer null, which chosenKey turns into an empty
    // key.
    const JoinedToggleButtons *source =
        changes.raised ? fundingChoice(content, QStringLiteral("资金来源"), funding::sources, QStringLiteral("raisedFunding"))
                       : nullptr;
    const JoinedToggleButtons *target =
        changes.lowered
            ? fundingChoice(content, QStringLiteral("资金去向"), funding::targets, QStringLiteral("loweredFunding"))
            : nullptr;
    ConfirmDialog::open(this, QStringLiteral("保存修改"), content, [this, source, target](ConfirmDialog &dialog) {
        dialog.closeAfter(state_->saveAll(chosenKey(source), chosenKey(target)));
    });
}

// Resets no edits itself: `discard` either loads the stored values over them or leaves the page.
void JizhangAssetManage::unlessUnsaved(const std::function<void()> &discard) {
    if (!state_->hasUnsavedEdits()) {
        discard();
        return;
    }
    // `discard` is captured by copy, because the function behind the reference may be gone when
    // the user answers.
    ConfirmDialog::open(this, QStringLiteral("提示"), QStringLiteral("有未保存的修改，是否放弃?"),
                        [discard](ConfirmDialog &dialog) {
                            // The dialog goes first, since `discard` may leave the page on which
                            // it was opened.
                            dialog.dismiss();
                            discard();
                        });
}

// While a quantity or price field has the focus, QLineEdit uses Delete for its own text and the
// key does not get here. Other keys go to QWidget, which lets them travel on to the parent.
void JizhangAssetManage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete)
        confirmBatchDelete();
    else
        QWidget::keyPressEvent(event);
}

// Builds the content for `mode` and opens it in a new drawer. A mode not handled below would give
// an empty drawer.
void JizhangAssetManage::openDrawer(const QString &mode) {
    state_->setDrawerMode(mode);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("drawerContent"));
    auto *layout = new QVBoxLayout(content);
    if (mode == JizhangAssetManageState::addDrawer) {
        layout->setContentsMargins(0, 0, 0, 0);
        // The form reports a new asset through the callback, which reloads the list, while its
        // cancel signal closes the drawer.
        auto *form = new AssetAddForm(state_->accountId(), [this] { state_->assetAdded(); });
        connect(form, &AssetAddForm::cancelled, this, [this] { drawer_->close(); });
        layout->addWidget(form);
    } else if (mode == JizhangAssetManageState::tagDrawer) {
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(createTagDrawer());
    } else if (mode == JizhangAssetManageState::tagManageDrawer) {
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(new TagManage);
    }
    // A drawer is made per opening, so the closed handler below keeps its own copy of the pointer;
    // by then drawer_ could already stand for a later drawer.
    drawer_ = new SideDrawer(content, drawerWidth, this, Qt::RightEdge);
    drawer_->setObjectName(QStringLiteral("assetManageDrawer"));
    // Closing discards the content; the next opening builds it afresh. The security search opened
    // from the form hides this page, and the drawer with it, without closing it.
    connect(drawer_, &SideDrawer::closed, this, [this, drawer = drawer_] {
        // Tags edited in the manager change what the filter rows may hold.
        if (drawer->findChild<TagManage *>())
            state_->tagsEdited();
        // Not deleted directly, because the drawer is still emitting closed. When it goes, its
        // content goes too, and the QPointers to the chooser and its slot become null.
        drawer->deleteLater();
    });
    drawer_->open();
}

QWidget *JizhangAssetManage::createTagDrawer() {
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // Has to be set before showChooser, which returns at once without a slot.
    chooserSlot_ = new QVBoxLayout;
    column->addLayout(chooserSlot_);
    showChooser();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *confirm = new QPushButton(QStringLiteral("确认"));
    confirm->setObjectName(QStringLiteral("confirmTags"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; border: none;"
                                          " border-radius: 4px; padding: 6px 18px; }"));
    // Without a chooser an empty list is passed, which batchAddTags refuses. The drawer is not
    // closed here but on tagsAdded, so a refused choice can be corrected.
    connect(confirm, &QPushButton::clicked, this,
            [this] { state_->batchAddTags(chooser_ ? chooser_->selectedIdList() : QList<qint64>()); });
    buttons->addWidget(confirm);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelTags"));
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: #2196F3; border: none; padding: 6px 18px; }"));
    connect(cancel, &QPushButton::clicked, this, [this] { drawer_->close(); });
    buttons->addWidget(cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    return panel;
}

// The chooser over the controller's chosen ids. When the list is replaced (an asset's tags
// arrived) after the chooser drew, it is made anew to show them; one still waiting for its tree
// shows the list as it is when the tree comes.
void JizhangAssetManage::showChooser() {
    // The id list can also change while no tag drawer is built, as prepareBatchTagging sets it
    // before the drawer opens. There is no slot then, and the chooser made later reads the new
    // list.
    if (!chooserSlot_ || (chooser_ && chooser_->tree().isEmpty()))
        return;
    // In a new drawer chooser_ is null and delete does nothing. Otherwise deleting the widget also
    // takes it out of the slot's layout.
    delete chooser_;
    chooser_ = new TagChoose(state_->drawerController().tagIdList());
    chooserSlot_->addWidget(chooser_);
}

// Defined here because converting a QPointer needs the complete SideDrawer, which the header only
// declares; the same goes for TagChoose below.
SideDrawer *JizhangAssetManage::drawer() const { return drawer_; }

TagChoose *JizhangAssetManage::chooser() const { return chooser_; }

void JizhangAssetManage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Keeps the add button 20 pixels from the right edge and 20 above the bar. On a page of 1000
    // by 700 with a bar 40 high it goes to x = 1000 - 56 - 20 = 924 and y = 700 - 40 - 56 - 20 =
    // 584.
    add_->move(width() - addButtonSize - 20, height() - bottomBar_->sizeHint().height() - addButtonSize - 20);
}

/*
 * Builds the tag panel from TagManageState: redraw clears the body and lays it out again, with the
 * built-in roots first, then the user's roots in a draggable list, then the button that adds a
 * root. Adding, renaming and deleting go through a dialog to finish, which waits for the request
 * and then reloads the tags, while a drop goes straight to the state's reorder. The state's
 * changed signal leads back to redraw. The set of open roots lives in the panel, not in the rows,
 * and so survives a redraw.
 */
#include "pages/jizhang/tag_manage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/notice.h"
#include "pages/jizhang/form_parts.h"
#include "pages/jizhang/tag_manage_state.h"
#include "utils/clear_layout.h"
#include "utils/icons.h"
#include "utils/show_toast.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/swipe_row.h"

namespace {

const QColor blueAccent(0x44, 0x8A, 0xFF);
const QColor blueGrey(0x60, 0x7D, 0x8B);
const QColor editGreen(0x7B, 0xC0, 0x43);
const QColor deleteRed(0xF4, 0x43, 0x36);
// QLineEdit counts UTF-16 units, so a character outside the basic plane, such as many emoji, uses
// up two of the six.
constexpr int nameMaxLength = 6;
constexpr int rowHeight = 40;
constexpr int editableWidth = 250;

// Going through QVariant lets a number and a numeric string both give the id. A missing one gives
// 0.
qint64 idOf(const QJsonValue &tag) { return tag[QStringLiteral("id")].toVariant().toLongLong(); }
QString nameOf(const QJsonValue &tag) { return tag[QStringLiteral("name")].toString(); }

QLabel *tagName(const QString &name, QWidget *parent) {
    auto *label = new QLabel(name, parent);
    label->setObjectName(QStringLiteral("tagName"));
    label->setMinimumHeight(rowHeight);
    setTextStyle(label, 14, false, blueGrey);
    return label;
}

// The name field of the dialogs, with its count of characters.
struct NameField {
    QWidget *box;
    QLineEdit *edit;
};

// The box has no parent yet, so the caller must hand it on. The edit and the counter are its
// children and die with it.
NameField nameField(const QString &name) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *edit = new QLineEdit(name, box);
    edit->setObjectName(QStringLiteral("tagNameField"));
    edit->setMaxLength(nameMaxLength);
    edit->setMinimumHeight(35);
    auto *counter = new QLabel(box);
    counter->setObjectName(QStringLiteral("tagNameCounter"));
    counter->setAlignment(Qt::AlignRight);
    const auto count = [counter](const QString &text) {
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(nameMaxLength));
    };
    // textChanged does not fire for the text the field was built with, so the first count is made
    // by hand: a name of two characters shows 2/6.
    count(name);
    QObject::connect(edit, &QLineEdit::textChanged, counter, count);
    layout->addWidget(edit);
    layout->addWidget(counter);
    return {box, edit};
}

}  // namespace

TagManage::TagManage(QWidget *parent) : QWidget(parent), state_(new TagManageState(this)), body_(new QWidget) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tagManageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body_);
    // The drawer's white shows through, whatever the window's colour (setWidget made the body fill).
    scroll->viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);
    layout->addWidget(scroll);
    // redraw casts the body's layout to QVBoxLayout unchecked, so this one must be in place before
    // the first call.
    new QVBoxLayout(body_);
    // Queued: a drop redraws the list it was dropped on, which must not go while it handles it.
    connect(state_, &TagManageState::changed, this, &TagManage::redraw, Qt::QueuedConnection);
    // Drawn once from the still empty tree, so the heading and the add button stand while the
    // fetch runs. The load comes after the connect, so that its changed signal finds a listener.
    redraw();
    state_->_loadTags();
}

// Rebuilds the rows instead of patching them. An open root stays open because expandable looks its
// id up in expanded_.
void TagManage::redraw() {
    auto *layout = static_cast<QVBoxLayout *>(body_->layout());
    clearLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *heading = new QLabel(QStringLiteral("资产标签管理"), body_);
    heading->setAlignment(Qt::AlignCenter);
    setTextStyle(heading, 16, true, blueAccent);
    layout->addWidget(heading);
    layout->addSpacing(10);
    layout->addWidget(new MessageTips(QStringLiteral("内置标签不能修改,可添加子标签"), {},
                                      icon(IconKind::Info, 16, theme::tips), body_));
    // A user_id of 0, or none at all, marks a built-in root. The others are left to userRoots(),
    // which reads the state's separate list: right after a drop that list has the new order while
    // tree() still has the old one.
    for (const QJsonValue &root : state_->tree())
        if (root[QStringLiteral("user_id")].toVariant().toLongLong() == 0)
            layout->addWidget(builtinRoot(root.toObject()));
    if (!state_->userRoots().isEmpty()) {
        auto *notice = new MessageTips(QStringLiteral("用户标签可左滑编辑，支持拖动排序"), {},
                                       icon(IconKind::Info, 16, theme::tips), body_);
        notice->setObjectName(QStringLiteral("userTagsNotice"));
        layout->addWidget(notice);
        layout->addWidget(userRoots());
    }
    layout->addSpacing(20);
    auto *addRoot = raisedButton(QStringLiteral("新增一级标签"), QStringLiteral("addRootTag"));
    connect(addRoot, &QPushButton::clicked, this, [this] {
        openNameDialog(QStringLiteral("新增一级标签"), {},
                       [this](QString name) { return state_->add(std::move(name), 0); });
    });
    layout->addWidget(addRoot, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// The title is made without a parent because expandable gives it one.
QWidget *TagManage::builtinRoot(const QJsonObject &root) {
    return expandable(root, tagName(nameOf(root), nullptr), false);
}

// Takes over `title` by making the new row its parent. The row itself has no parent until the
// caller puts it into a layout or a list. `resized` is for a container that sets the height of its
// rows by hand; where it is empty, the surrounding layout adjusts by itself.
QWidget *TagManage::expandable(const QJsonObject &root, QWidget *title, bool userRoot, std::function<void()> resized) {
    const qint64 id = idOf(root);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("rootTag"));
    row->setProperty("tagId", id);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QHBoxLayout;
    auto *arrow = new QToolButton(row);
    arrow->setObjectName(QStringLiteral("expandTag"));
    arrow->setAutoRaise(true);
    head->addWidget(arrow);
    title->setParent(row);
    head->addWidget(title, 1);
    auto *add = new QToolButton(row);
    add->setObjectName(QStringLiteral("addChildTag"));
    add->setIcon(icon(IconKind::Add, 20, theme::primary));
    add->setAutoRaise(true);
    connect(add, &QToolButton::clicked, this, [this, id] {
        openNameDialog(QStringLiteral("新增子标签"), {}, [this, id](QString name) { return state_->add(std::move(name), id); });
    });
    head->addWidget(add);
    layout->addLayout(head);

    auto *children = new QWidget(row);
    children->setObjectName(QStringLiteral("childTags"));
    auto *childLayout = new QVBoxLayout(children);
    childLayout->setContentsMargins(32, 0, 0, 0);
    childLayout->setSpacing(0);
    for (const QJsonValue &child : root.value(QStringLiteral("children")).toArray()) {
        // Under a user's root each child can be edited. Under a built-in root it depends on the
        // child: one with user_id 7 gets the sliding row, one with user_id 0 a plain label.
        const bool editable = userRoot || child[QStringLiteral("user_id")].toVariant().toLongLong() != 0;
        childLayout->addWidget(editable ? editSlid(child.toObject()) : tagName(nameOf(child), children));
    }
    layout->addWidget(children);

    // A hidden widget takes no room in its layout, so closing a root also shrinks the row's size
    // hint, which the fitting in userRoots() measures.
    const auto show = [arrow, children](bool open) {
        arrow->setText(open ? QStringLiteral("▾") : QStringLiteral("▸"));
        children->setVisible(open);
    };
    show(expanded_.contains(id));
    // `resized` runs last because it measures the row, which must already have its children shown
    // or hidden.
    connect(arrow, &QToolButton::clicked, this, [this, id, show, resized = std::move(resized)] {
        const bool open = !expanded_.contains(id);
        if (open)
            expanded_.insert(id);
        else
            expanded_.remove(id);
        show(open);
        if (resized)
            resized();
    });
    return row;
}

QWidget *TagManage::userRoots() {
    auto *list = new QListWidget(body_);
    list->setObjectName(QStringLiteral("userRoots"));
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    // The list has no scroll bars, so it is made as tall as its rows together and the panel's
    // scroll area does the scrolling. The loop reads each item's widget unchecked: an item must
    // have its widget set before this runs.
    const auto fit = [list] {
        int height = 0;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            item->setSizeHint(list->itemWidget(item)->sizeHint());
            height += item->sizeHint().height();
        }
        list->setFixedHeight(height + 2 * list->frameWidth());
    };
    for (const QJsonValue &root : state_->userRoots()) {
        // The list sizes its items by hand: it gives an item widget no more room than the item has.
        QWidget *row = expandable(root.toObject(), editSlid(root.toObject()), true, fit);
        // The constructor puts the item into the list, which has to come before setItemWidget. The
        // list then owns the row.
        list->setItemWidget(new QListWidgetItem(list), row);
    }
    fit();
    // `to` is the row before which the dragged one lands, counted while it still stood in its old
    // place: dragging the first of three roots to the end gives from 0 and to 3. reorder expects
    // the numbers in this form.
    connect(list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int from, int, const QModelIndex &, int to) { state_->reorder(from, to); });
    return list;
}

// The id and the name are copied out of `tag` because the actions run after this call, when the
// object the caller passed is gone.
QWidget *TagManage::editSlid(const QJsonObject &tag) {
    const qint64 id = idOf(tag);
    const QString name = nameOf(tag);
    // Opaque, as the drawer: the actions lie under it.
    auto *content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(name, content);
    label->setObjectName(QStringLiteral("tagName"));
    setTextStyle(label, 14);
    layout->addWidget(label);
    QList<SwipeRow::Action> actions{
        {{}, icon(IconKind::Edit, 20, Qt::white), editGreen,
         [this, id, name] {
             openNameDialog(QStringLiteral("标签名修改"), name,
                            [this, id](QString text) { return state_->rename(id, std::move(text)); });
         },
         QStringLiteral("editTag"), QStringLiteral("修改")},
        {{}, icon(IconKind::Delete, 20, Qt::white), deleteRed, [this, id, name] { openDeleteDialog(id, name); },
         QStringLiteral("deleteTag"), QStringLiteral("删除")}};
    auto *row = new SwipeRow(content, actions, 0.5);
    // On the row: the content is placed by hand and sizes nothing around it.
    row->setMinimumSize(editableWidth, rowHeight);
    row->setObjectName(QStringLiteral("editableTag"));
    row->setProperty("tagId", id);
    return row;
}

// `send` turns the typed name into a request, which lets adding a root, adding a child and
// renaming share this dialog. `name` is the text the field starts with, empty for a new tag.
void TagManage::openNameDialog(const QString &title, const QString &name,
                               std::function<QCoro::Task<>(QString)> send) {
    const NameField field = nameField(name);
    ConfirmDialog *dialog = ConfirmDialog::open(
        this, title, field.box, [this, edit = field.edit, send = std::move(send)](ConfirmDialog &dialog) {
            // Only no characters at all is empty: a name of blanks goes as typed.
            if (edit->text().isEmpty()) {
                showErrorToast(QStringLiteral("标签名不能为空"), 1);
                return;
            }
            // The request starts right here, since a QCoro task runs without being awaited. finish
            // then waits for its outcome.
            finish(dialog, send(edit->text()));
        });
    dialog->setObjectName(QStringLiteral("tagDialog"));
    field.edit->setFocus();
}

// Shares finish with the name dialogs, so a deletion also ends in a reload of the tree.
void TagManage::openDeleteDialog(qint64 id, const QString &name) {
    ConfirmDialog *dialog = ConfirmDialog::confirmDelete(this, deletedNames(QStringLiteral("标签"), {name}),
                                                         [this, id](ConfirmDialog &dialog) { finish(dialog, state_->remove(id)); });
    dialog->setObjectName(QStringLiteral("tagDialog"));
}

// `request` is taken by value so that the coroutine owns the task while it is suspended. The
// reload stands behind the first await, so an exception from there skips it.
QCoro::Task<> TagManage::finish(ConfirmDialog &dialog, QCoro::Task<> request) {
    co_await dialog.closeAfter(std::move(request));
    co_await state_->_loadTags();
}

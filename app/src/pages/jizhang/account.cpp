/*
 * Shows the accounts as swipeable cards in a pull-to-refresh list, with a floating add button and
 * a right-hand drawer that holds the add and edit form. User actions call methods of
 * JizhangAccountListState; its changed signal runs redraw, which rebuilds the cards, and its
 * formChanged signal runs redrawForm, which writes the form's values into the fields. Cards refer
 * to their account by list index, so they fit only the list they were built from. The form is
 * built once and refilled, and startAdd or startEdit is called before the drawer opens.
 */
#include "pages/jizhang/account.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "components/notice.h"
#include "confi.h"
#include "pages/jizhang/account_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "pages/jizhang/form_parts.h"
#include "components/layout/card_head.h"
#include "utils/clear_layout.h"
#include "utils/clock.h"
#include "utils/icons.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/enter_confirms.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/side_drawer.h"
#include "widgets/swipe_row.h"

namespace {

constexpr int drawerWidth = 340;
constexpr int addButtonSize = 56;
constexpr int addButtonMargin = 20;
constexpr int labelWidth = 70;
constexpr int fieldHeight = 35;  // a one-line field's, as the shared form field has it
constexpr int nameMaxLength = 15;
constexpr int amountMaxLength = 15;
constexpr int remarkMaxLength = 100;
constexpr int remarkMaxLines = 4;
constexpr int currencyWidth = 80;
constexpr double actionsShare = 0.5;  // of a card's width, taken by 修改 and 删除 together
const QColor editColor(0x7B, 0xC0, 0x43);
const QColor deleteColor(0xF4, 0x43, 0x36);

// Shows `text` unless the field already holds it, so typing keeps its cursor.
void showText(QLineEdit *edit, const QString &text) {
    if (edit->text() != text)
        edit->setText(text);
}

}  // namespace

JizhangAccountList::JizhangAccountList(QWidget *parent) : QWidget(parent), state_(new JizhangAccountListState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("accountScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(createAccountCards());
    pull_ = new PullToRefresh(scroll, scroll->verticalScrollBar(), this);
    pull_->setCompletedHold(std::chrono::milliseconds(600));
    layout->addWidget(pull_);

    addButton_ = new QToolButton(this);
    addButton_->setObjectName(QStringLiteral("addAccount"));
    addButton_->setIcon(icon(IconKind::Add, 28, Qt::white));
    addButton_->setIconSize(QSize(28, 28));
    addButton_->setFixedSize(addButtonSize, addButtonSize);
    // The radius is half the button's side, 56 / 2 = 28 pixels, which turns the square into a
    // circle.
    addButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                                  .arg(theme::primary.name())
                                  .arg(addButtonSize / 2));
    // drawer_ is not assigned yet when this connection is made. The lambda captures this and reads
    // the member on the click, after the constructor has set it.
    connect(addButton_, &QToolButton::clicked, this, [this] {
        state_->startAdd();
        drawer_->open();
    });
    drawer_ = createAddAccountDrawer();

    connect(pull_, &PullToRefresh::refreshRequested, this, &JizhangAccountList::refresh);
    // The strip hears of a refresh in two ways: through this signal, and through the task that
    // refresh() hands to follow.
    connect(state_, &JizhangAccountListState::refreshEnded, pull_, &PullToRefresh::refreshCompleted);
    connect(state_, &JizhangAccountListState::changed, this, &JizhangAccountList::redraw);
    connect(state_, &JizhangAccountListState::formChanged, this, &JizhangAccountList::redrawForm);
    connect(state_, &JizhangAccountListState::saved, drawer_, &SideDrawer::close);
    // Both draws show the state as it stands before loading. The signals are connected ahead of
    // _loadData, so even a change emitted during that call reaches redraw.
    redraw();
    redrawForm();
    state_->_loadData();
}

QWidget *JizhangAccountList::createAccountCards() {
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("accountColumn"));
    column->setAutoFillBackground(true);
    QPalette palette = column->palette();
    palette.setColor(QPalette::Window, theme::background);
    column->setPalette(palette);
    cards_ = new QVBoxLayout(column);
    // The bottom margin is 56 + 20 = 76 pixels, the distance from the page's bottom edge to the
    // top of the floating button, so the last row can be scrolled clear of it.
    cards_->setContentsMargins(12, 12, 12, addButtonSize + addButtonMargin);
    cards_->setSpacing(10);
    return column;
}

// Builds the row for one account; index must lie within accounts(). The handlers keep the index
// and not the account, so a card must not outlive a change of the list's order or length, which is
// why redraw replaces every card.
QWidget *JizhangAccountList::createCard(qsizetype index) {
    const QString name = state_->accounts().at(index).value(QStringLiteral("name")).toString();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("accountCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#accountCard { background: white; border-radius: 8px; }"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 18, 16, 18);
    if (state_->mergeMode()) {
        // The box and the name are one tickable row; the rest of the card still opens the account.
        auto *tick = new QCheckBox(name, card);
        tick->setObjectName(QStringLiteral("accountTick"));
        setTextStyle(tick, 16, true);
        // Set before the connection is made, so restoring a tick on a rebuilt card does not call
        // back into the state.
        tick->setChecked(state_->isChecked(index));
        connect(tick, &QCheckBox::toggled, state_, [this, index](bool on) { state_->setChecked(index, on); });
        layout->addWidget(tick);
    } else {
        auto *label = new QLabel(name, card);
        label->setObjectName(QStringLiteral("accountName"));
        setTextStyle(label, 16, true, theme::text);
        layout->addWidget(label);
    }
    layout->addStretch();
    // An account for which netAssetsText returns an empty string gets no figure, rather than the
    // 净资产 caption with nothing after it.
    if (const QString netAssets = JizhangAccountListState::netAssetsText(state_->accounts().at(index)); !netAssets.isEmpty()) {
        auto *figure = new QLabel(QStringLiteral("净资产 ") + netAssets, card);
        figure->setObjectName(QStringLiteral("accountNetAssets"));
        setTextStyle(figure, 14, false, theme::text);
        layout->addWidget(figure);
    }

    const auto edit = [this, index] {
        state_->startEdit(index);
        drawer_->open();
    };
    const QList<SwipeRow::Action> actions{
        {QStringLiteral("修改"), icon(IconKind::Edit, 20, Qt::white), editColor, edit, QStringLiteral("editAccount")},
        {QStringLiteral("删除"), icon(IconKind::Delete, 20, Qt::white), deleteColor,
         [this, index] { confirmDelete(index); }, QStringLiteral("deleteAccount")}};
    auto *row = new SwipeRow(card, actions, actionsShare);
    row->setObjectName(QStringLiteral("accountRow"));
    connect(row, &SwipeRow::tapped, state_, [this, index] { state_->openDetail(index); });
    return row;
}

// One button serves both steps of a merge: its caption depends on mergeMode(), while its click
// goes to onMergePressed in either mode. The row does not update itself, so a change of mode shows
// once redraw builds it again.
QWidget *JizhangAccountList::createMergeRow() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->addStretch();
    auto *merge = raisedButton(state_->mergeMode() ? QStringLiteral("确认") : QStringLiteral("开启多账户合并统计"),
                               QStringLiteral("mergeButton"));
    connect(merge, &QPushButton::clicked, state_, &JizhangAccountListState::onMergePressed);
    layout->addWidget(merge);
    if (state_->mergeMode()) {
        auto *cancel = new QPushButton(QStringLiteral("取消"), row);
        cancel->setObjectName(QStringLiteral("mergeCancel"));
        cancel->setFlat(true);
        connect(cancel, &QPushButton::clicked, state_, &JizhangAccountListState::cancelMerge);
        layout->addWidget(cancel);
    }
    layout->addStretch();
    return row;
}

// createForm assigns the field pointers that redrawForm writes to, so the drawer has to be created
// before the first redrawForm.
SideDrawer *JizhangAccountList::createAddAccountDrawer() {
    return new SideDrawer(createForm(), drawerWidth, this, Qt::RightEdge);
}

QWidget *JizhangAccountList::createForm() {
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("accountForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("理财账户管理"), form);
    title->setObjectName(QStringLiteral("formTitle"));
    setTextStyle(title, 18, true, theme::primary);
    layout->addWidget(title);
    layout->addSpacing(12);

    const FormField name = makeFormField(QStringLiteral("请输入账户名称"), nameMaxLength, QStringLiteral("nameField"));
    name_ = name.edit;
    nameError_ = name.error;
    // textEdited is emitted for the user's edits and not for setText, so values written by
    // redrawForm do not come back to the state as input.
    connect(name_, &QLineEdit::textEdited, state_, &JizhangAccountListState::setName);
    layout->addWidget(formRow(QStringLiteral("账户名称"), name.box, labelWidth));
    layout->addWidget(horizontalRule(form));

    // The currency dropdown sits at the end of the amount's line, above its message.
    const FormField amount = makeFormField(QStringLiteral("请输入初始金额"), amountMaxLength, QStringLiteral("amountField"));
    amount_ = amount.edit;
    amountError_ = amount.error;
    // This is a hint to on-screen keyboards and filters nothing, so setAmount can receive text
    // that is not a number.
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(amount_, &QLineEdit::textEdited, state_, &JizhangAccountListState::setAmount);
    currency_ = new CurrecyDropDown(state_->form().currency,
                                    [this](const QString &code) { state_->setCurrency(code); });
    currency_->setFixedWidth(currencyWidth);
    auto *amountLine = new QHBoxLayout;
    // The cast relies on makeFormField giving its box a QVBoxLayout. The edit is taken out of that
    // column and returns at position 0 inside a line shared with the dropdown, which leaves the
    // message underneath both.
    auto *amountLayout = static_cast<QVBoxLayout *>(amount.box->layout());
    amountLayout->removeWidget(amount_);
    amountLine->addWidget(amount_, 1);
    amountLine->addWidget(currency_);
    amountLayout->insertLayout(0, amountLine);
    layout->addWidget(formRow(QStringLiteral("初始金额"), amount.box, labelWidth));
    layout->addWidget(horizontalRule(form));

    // The callback reads the form's date at each call, so it follows later changes to the form.
    // Text that does not match confi::inputFormat gives an invalid QDate.
    date_ = new DateField(QStringLiteral("pickDate"),
                          [this] { return QDate::fromString(state_->form().date, confi::inputFormat); });
    date_->edit()->setObjectName(QStringLiteral("dateField"));
    connect(date_, &DateField::picked, state_, &JizhangAccountListState::setDate);
    layout->addWidget(formRow(QStringLiteral("初始日期"), date_, labelWidth));
    layout->addWidget(horizontalRule(form));

    remark_ = new RemarkField(remarkMaxLines, remarkMaxLength, form);
    remark_->setObjectName(QStringLiteral("remarkField"));
    remark_->setPlaceholderText(QStringLiteral("请输入账户备注"));
    connect(remark_, &RemarkField::edited, state_, &JizhangAccountListState::setRemark);
    layout->addWidget(formRow(QStringLiteral("账户备注"), remark_, labelWidth));
    layout->addWidget(horizontalRule(form));
    layout->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = raisedButton(QStringLiteral("确认"), QStringLiteral("saveAccount"));
    // The drawer is not closed here but by the saved signal, so it stays open for as long as
    // doSave has not led to that signal.
    connect(save, &QPushButton::clicked, state_, &JizhangAccountListState::doSave);
    auto *cancel = new QPushButton(QStringLiteral("取消"), form);
    cancel->setObjectName(QStringLiteral("cancelForm"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancelling saves nothing, so no saved signal can be counted on to close the drawer; the
        // handler resets the form and closes it itself.
        state_->resetForm();
        drawer_->close();
    });
    confirmOnEnter(form, save);
    buttons->addWidget(save);
    buttons->addSpacing(30);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    return form;
}

QCoro::Task<> JizhangAccountList::refresh() {
    // HttpService shows a failure; the strip then closes without "刷新完成".
    return pull_->follow(state_->_onRefresh());
}

// Takes the id and name out of the list before the dialog opens. The list may be reloaded while
// the dialog waits, and the index could then point at another account, whereas the id still means
// the one named in the question.
void JizhangAccountList::confirmDelete(qsizetype index) {
    const QJsonObject account = state_->accounts().at(index);
    const QJsonValue id = account.value(QStringLiteral("id"));
    const QString name = account.value(QStringLiteral("name")).toString();
    ConfirmDialog::confirmDelete(this, deletedNames(QStringLiteral("账户"), {name}) + QStringLiteral("及其全部资产和记录"),
                                 [state = QPointer(state_), id](ConfirmDialog &dialog) {
                                     // The dialog covers the window and may outlive this screen.
                                     if (state)
                                         dialog.closeAfter(state->deleteAccount(id));
                                 });
}

// Rebuilds the whole list: the tip, a card for each account, the merge row and a stretch. With no
// accounts only the stretch is added, so neither the tip nor the merge button appears. Ticks
// survive a rebuild because createCard reads them back from the state.
void JizhangAccountList::redraw() {
    clearLayout(cards_);
    const qsizetype count = state_->accounts().size();
    if (count > 0)
        cards_->addWidget(new MessageTips(QStringLiteral("左滑可修改、可删除。账户金融资产价格自动更新"), {},
                                          icon(IconKind::Info, 15, theme::tips)));
    for (qsizetype i = 0; i < count; ++i)
        cards_->addWidget(createCard(i));
    if (count > 0)
        cards_->addWidget(createMergeRow());
    // Takes up the spare height, so a short list stays at the top and its cards are not stretched.
    cards_->addStretch();
}

// Copies the form from the state into the fields, together with the two messages, so code that
// changes the form has to emit formChanged and need not touch a widget. The line edits go through
// showText because this can run while the user is typing in one of them.
void JizhangAccountList::redrawForm() {
    const JizhangAccountListState::Form &form = state_->form();
    showText(name_, form.name);
    showText(amount_, form.amount);
    date_->setDate(form.date);
    remark_->setText(form.remark);
    currency_->setValue(form.currency);
    showFieldError(nameError_, state_->nameMessage());
    showFieldError(amountError_, state_->amountMessage());
}

// No layout manages the add button, so it has to be moved again whenever the page changes size.
void JizhangAccountList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Keeps the button 20 pixels from the right and bottom edges. On a page of 400 by 600 its top left
// corner goes to x = 400 - 56 - 20 = 324 and y = 600 - 56 - 20 = 524.
void JizhangAccountList::placeAddButton() {
    // Made after the list and before the drawer, it floats over the one and under the other.
    addButton_->move(width() - addButtonSize - addButtonMargin, height() - addButtonSize - addButtonMargin);
}

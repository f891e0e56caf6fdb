/*
 * Builds the transfer panel: a direction switch and form on top, a date query below it and the
 * matching records at the end. The widgets hold no data of their own that counts: user input goes
 * to the `ZichanAccountTrasferState`, and its `changed` signal leads to `redraw`, which writes the
 * state back into the fields and rebuilds the record rows. Saving, paging and deleting are calls
 * on that state. All the widgets must exist before the first `redraw`, because it uses them
 * without checking.
 */
#include "pages/jizhang/account_transfer.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "components/layout/card_head.h"
#include "confi.h"
#include "pages/jizhang/account_transfer_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "pages/jizhang/form_parts.h"
#include "pages/zhishu_records.h"
#include "utils/clear_layout.h"
#include "utils/clock.h"
#include "utils/icons.h"
#include "utils/number_text.h"
#include "utils/string_extensions.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/context_menu.h"
#include "widgets/enter_confirms.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/long_press.h"
#include "widgets/tap_tooltip.h"

namespace {

const QColor blue(0x21, 0x96, 0xF3);
const QColor blueAccent(0x44, 0x8A, 0xFF);

// A record's amount as the list shows it, in its confirmation too.
QString amountText(const QJsonObject &record) {
    return withThousandsSeparators(zhishu::valueText(record.value(QStringLiteral("amount"))));
}
// Shared by the rows of the form and of the query, so that the fields in both start at the same
// distance from the left.
constexpr int labelWidth = 64;
constexpr int remarkMaxLines = 2;
constexpr int remarkMaxLength = 100;

// The label is made without a parent; the layout it is added to hands it to the panel, which then
// owns it.
QLabel *heading(const QString &text, const QColor &color) {
    auto *label = new QLabel(text);
    setTextStyle(label, 16, true, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Holds only the leading stretch. The caller adds its buttons and then a closing stretch; without
// that one the buttons would sit at the right edge.
QHBoxLayout *centredRow() {
    auto *row = new QHBoxLayout;
    row->addStretch();
    return row;
}

// One recorded transfer: its direction, the amount with the currency's name over the remark, and
// the date at the end.
QWidget *recordEntry(const QJsonObject &record) {
    // The entry has no parent until the caller adds it to a layout, so a caller must do so or
    // delete it.
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("transferRecord"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 6, 0, 6);
    // Only 1 means a transfer in; any other value, or none, shows as a transfer out.
    // `confirmRemove` reads the field the same way, and the two must agree so that the dialog
    // names the row as the list does.
    const bool in = record.value(QStringLiteral("change_type")).toInt() == 1;
    auto *direction = new QLabel(in ? QStringLiteral("转入") : QStringLiteral("转出"), entry);
    direction->setObjectName(QStringLiteral("recordDirection"));
    setTextStyle(direction, 14, true, in ? theme::primary : blue);
    row->addWidget(direction);
    row->addSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(amountText(record) + QStringLiteral("  ") +
                                 StringUtils::currencyName(record.value(QStringLiteral("currency")).toString()),
                             entry);
    title->setObjectName(QStringLiteral("recordTitle"));
    setTextStyle(title, 12, true);
    texts->addWidget(title);
    const QString mark = record.value(QStringLiteral("mark")).toString();
    // Without a remark no label is made, so the row keeps no blank second line.
    if (!mark.isEmpty()) {
        auto *subtitle = new QLabel(mark, entry);
        subtitle->setObjectName(QStringLiteral("recordMark"));
        subtitle->setWordWrap(true);
        setTextStyle(subtitle, 11);
        texts->addWidget(subtitle);
    }
    // The texts take all the spare width, which pushes the date to the right edge and gives a long
    // remark room to wrap.
    row->addLayout(texts, 1);
    auto *date = new QLabel(record.value(QStringLiteral("create_time")).toString(), entry);
    date->setObjectName(QStringLiteral("recordDate"));
    row->addWidget(date);
    return entry;
}

}  // namespace

// The state is created first, as a child of the panel, because the switch, the form and the query
// read from it or connect to it while they are built. The rest is laid out from top to bottom, and
// signals that touch several widgets are connected once all of them exist.
ZichanAccountTrasfer::ZichanAccountTrasfer(const QString &accountId, QWidget *parent)
    : QWidget(parent), state_(new ZichanAccountTrasferState(accountId, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading(QStringLiteral("账户资金转入/转出"), blueAccent));
    layout->addSpacing(25);
    direction_ = new JoinedToggleButtons({QStringLiteral("转入"), QStringLiteral("转出")}, state_->direction(), 14, this);
    direction_->setObjectName(QStringLiteral("directionSwitch"));
    connect(direction_, &JoinedToggleButtons::pressed, state_, &ZichanAccountTrasferState::setDirection);
    layout->addWidget(direction_);
    layout->addSpacing(10);
    layout->addWidget(createForm());
    layout->addSpacing(15);
    layout->addWidget(horizontalRule(this));
    layout->addSpacing(20);
    layout->addWidget(heading(QStringLiteral("转账记录查询"), blue));
    layout->addSpacing(20);
    layout->addWidget(createQuery());
    layout->addSpacing(20);

    records_ = new QWidget(this);
    auto *records = new QVBoxLayout(records_);
    records->setContentsMargins(0, 0, 0, 0);
    records->setSpacing(0);
    // The icon sits in a widget of its own so that hiding that widget hides the whole row, margins
    // and stretch included.
    helpRow_ = new QWidget(records_);
    auto *help = new QToolButton(helpRow_);
    help->setObjectName(QStringLiteral("recordsHelp"));
    help->setIcon(icon(IconKind::Tips, 18, theme::tips));
    help->setAutoRaise(true);
    auto *helpLayout = new QHBoxLayout(helpRow_);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addStretch();
    helpLayout->addWidget(help);
    records->addWidget(helpRow_);
    // The rows get a layout of their own, so `redrawRecords` can empty it without losing the help
    // row, the load button or the empty label around it.
    recordRows_ = new QVBoxLayout;
    recordRows_->setSpacing(0);
    records->addLayout(recordRows_);
    loadMore_ = new QPushButton(QStringLiteral("点击加载更多"), records_);
    loadMore_->setObjectName(QStringLiteral("loadMore"));
    loadMore_->setFlat(true);
    loadMore_->setCursor(Qt::PointingHandCursor);
    setTextStyle(loadMore_, 12, false, blue);
    connect(loadMore_, &QPushButton::clicked, state_, &ZichanAccountTrasferState::load_more);
    records->addWidget(loadMore_, 0, Qt::AlignHCenter);
    empty_ = new QLabel(QStringLiteral("查无数据~"), records_);
    empty_->setObjectName(QStringLiteral("recordsEmpty"));
    setTextStyle(empty_, 12);
    records->addWidget(empty_, 0, Qt::AlignHCenter);
    layout->addWidget(records_);
    layout->addStretch();

    tooltip_ = new TapTooltip(this);
    tooltip_->explain(help, QStringLiteral("长按列表可删除"));
    // The state decides whether the amount is acceptable and only sends the message; showing it
    // under the field is left to the panel.
    connect(state_, &ZichanAccountTrasferState::amountRefused, this,
            [this](const QString &message) { showFieldError(amountError_, message); });
    connect(state_, &ZichanAccountTrasferState::changed, this, &ZichanAccountTrasfer::redraw);
    // The first drawing is done by hand, as no change has been signalled to the panel yet. It also
    // sets which of the help row, load button and empty label are visible.
    redraw();
    // Comes after `changed` is connected, so that the arrival of the first page redraws the panel.
    state_->_loadListPage(0);
}

QWidget *ZichanAccountTrasfer::createForm() {
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The field comes in three parts: the box goes into the row, while the edit and its error
    // label are kept for `redraw` and for the messages.
    const FormField amount = makeFormField(QStringLiteral("请输入金额"), 10, QStringLiteral("amount"));
    amount_ = amount.edit;
    amountError_ = amount.error;
    amount_->setFixedHeight(50);
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // `textEdited` fires for the user's typing but not for `setText`, so the text that `redraw`
    // writes does not come back to the state as input.
    connect(amount_, &QLineEdit::textEdited, state_, &ZichanAccountTrasferState::setAmount);
    // `validatePrice` returns no value for an acceptable amount; the helper wants a plain text, so
    // that case becomes "".
    clearErrorOnceValid(amount_, amountError_, [](const QString &text) {
        return ZichanAccountTrasferState::validatePrice(text).value_or(QString());
    });
    layout->addWidget(formRow(QStringLiteral("金额"), amount.box, labelWidth));
    layout->addWidget(horizontalRule(form));

    currency_ = new CurrecyDropDown(state_->currency(), [this](const QString &code) { state_->setCurrency(code); });
    layout->addWidget(formRow(QStringLiteral("货币"), currency_, labelWidth));
    layout->addWidget(horizontalRule(form));

    // Given as a function and not as a date, so that today is worked out at the time it is asked
    // for: a panel left open past midnight does not hold on to yesterday.
    date_ = new DateField(QStringLiteral("pickDate"), [] { return clock_now::now().date(); });
    date_->edit()->setObjectName(QStringLiteral("date"));
    connect(date_, &DateField::picked, state_, &ZichanAccountTrasferState::setDate);
    layout->addWidget(formRow(QStringLiteral("日期"), date_, labelWidth));
    layout->addWidget(horizontalRule(form));

    remark_ = new RemarkField(remarkMaxLines, remarkMaxLength);
    remark_->setObjectName(QStringLiteral("remark"));
    remark_->setPlaceholderText(QStringLiteral("备注"));
    connect(remark_, &RemarkField::edited, state_, &ZichanAccountTrasferState::setRemark);
    layout->addWidget(formRow(QStringLiteral("备注"), remark_, labelWidth));
    layout->addSpacing(25);

    QHBoxLayout *buttons = centredRow();
    auto *save = raisedButton(QStringLiteral("保存"), QStringLiteral("save"));
    // The old message is cleared before the state checks the amount again, so a message visible
    // after the press belongs to this attempt.
    connect(save, &QPushButton::clicked, this, [this] {
        showFieldError(amountError_, {});
        state_->save();
    });
    confirmOnEnter(form, save);
    buttons->addWidget(save);
    auto *cancel = new QPushButton(QStringLiteral("取消"), form);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFlat(true);
    // Signal to signal: the panel neither closes itself nor clears the form, but leaves that to
    // whoever holds it.
    connect(cancel, &QPushButton::clicked, this, &ZichanAccountTrasfer::cancelRequested);
    buttons->addWidget(cancel);
    // Closes the row opened by `centredRow`; the two stretches share the spare width and keep the
    // buttons in the middle.
    buttons->addStretch();
    layout->addLayout(buttons);
    return form;
}

QWidget *ZichanAccountTrasfer::createQuery() {
    auto *query = new QWidget(this);
    auto *layout = new QVBoxLayout(query);
    layout->setContentsMargins(0, 0, 0, 0);
    // The begin field asks the state for its default date, whereas the end field falls back on
    // today.
    beginDate_ = new DateField(QStringLiteral("pickBegin"), [this] { return state_->defaultBegin(); });
    beginDate_->edit()->setObjectName(QStringLiteral("beginDate"));
    connect(beginDate_, &DateField::picked, state_, &ZichanAccountTrasferState::setBeginDate);
    layout->addWidget(formRow(QStringLiteral("开始日期"), beginDate_, labelWidth));
    endDate_ = new DateField(QStringLiteral("pickEnd"), [] { return clock_now::now().date(); });
    endDate_->edit()->setObjectName(QStringLiteral("endDate"));
    connect(endDate_, &DateField::picked, state_, &ZichanAccountTrasferState::setEndDate);
    layout->addWidget(formRow(QStringLiteral("结束日期"), endDate_, labelWidth));
    QHBoxLayout *buttons = centredRow();
    auto *search = new QPushButton(QStringLiteral("查询"), query);
    search->setObjectName(QStringLiteral("search"));
    // A search asks for page 0, so it starts from the first page however many pages the load
    // button has already brought in.
    connect(search, &QPushButton::clicked, this, [this] { state_->_loadListPage(0); });
    buttons->addWidget(search);
    buttons->addStretch();
    layout->addLayout(buttons);
    return query;
}

// Runs on each `changed`, whatever the change was, so it writes the whole state and not just the
// part that moved. A new field of the state that has a widget needs its line here, or the widget
// goes stale.
void ZichanAccountTrasfer::redraw() {
    direction_->setSelected(state_->direction());
    // Only texts the state changed are written back, so typing keeps its cursor.
    const auto sync = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    // Besides the first drawing, this matters when the state changes the amount itself; after
    // plain typing both texts are normally equal and the field is left alone.
    sync(amount_, state_->amount());
    remark_->setText(state_->remark());
    date_->setDate(state_->date());
    beginDate_->setDate(state_->beginDate());
    endDate_->setDate(state_->endDate());
    currency_->setValue(state_->currency());
    redrawRecords();
}

void ZichanAccountTrasfer::confirmRemove(const QJsonObject &record) {
    // Going through a variant reads the id whether it was sent as a number or as numeric text; a
    // missing one gives 0.
    const qint64 id = record.value(QStringLiteral("id")).toVariant().toLongLong();
    const bool in = record.value(QStringLiteral("change_type")).toInt() == 1;
    // The dialog names the record by date, direction, amount and currency name, joined by spaces,
    // such as "2024-03-05 转入 1,000" followed by the currency. The amount is formatted by the same
    // function as in the list, so the user can match the two.
    const QString name = QStringList{record.value(QStringLiteral("create_time")).toString(),
                                     in ? QStringLiteral("转入") : QStringLiteral("转出"),
                                     amountText(record),
                                     StringUtils::currencyName(record.value(QStringLiteral("currency")).toString())}
                             .join(u' ');
    // The callback holds the id by value and a guarded pointer to the state, and neither the panel
    // nor the row, so it does not matter if the rows are rebuilt while the dialog is open.
    ConfirmDialog::confirmDelete(this, deletedNames(QStringLiteral("转账记录"), {name}),
                                 [state = QPointer(state_), id](ConfirmDialog &dialog) {
                                     // The dialog covers the window and may outlive this drawer.
                                     if (state)
                                         dialog.closeAfter(state->removeItem(id));
                                 });
}

void ZichanAccountTrasfer::redrawRecords() {
    // The rows are rebuilt from scratch each time, so a pointer to a row must not be kept beyond
    // this call.
    clearLayout(recordRows_);
    const QJsonArray &records = state_->records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The rule goes before each record but the first: three records get two rules, and none is
        // left hanging at either end.
        if (i > 0)
            recordRows_->addWidget(horizontalRule(records_));
        const QJsonObject record = records.at(i).toObject();
        QWidget *entry = recordEntry(record);
        // The record is captured by value, so the row still refers to its own record after the
        // state's list has been replaced. Long press and context menu share this one action and so
        // ask for the same confirmation.
        const auto remove = [this, record] { confirmRemove(record); };
        connect(new LongPress(entry), &LongPress::longPressed, this, remove);
        ContextMenu::of(entry).add(QStringLiteral("删除"), remove);
        recordRows_->addWidget(entry);
    }
    // The help text explains deleting by long press, which means nothing without rows, so it shows
    // only with records. The load button needs a further page as well, and the empty label shows
    // exactly when the help row does not.
    helpRow_->setVisible(!records.isEmpty());
    loadMore_->setVisible(!records.isEmpty() && state_->hasNext());
    empty_->setVisible(records.isEmpty());
}

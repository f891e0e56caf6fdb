/*
 * Builds the form that adds an asset and keeps its widgets in step with an AssetAddFormState.
 * Edits go from the widgets to the state's setters, and redraw copies the state back when it emits
 * changed, or straight after a setter that emits nothing. The rows of both kinds exist from the
 * start and redraw shows one set of them. The add button has the state check the values first,
 * puts any refusals under the fields, and otherwise hands over to the state's own add.
 */
#include "pages/jizhang/asset_add_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "components/layout/card_head.h"
#include "pages/asset_search.h"
#include "pages/jizhang/asset_add_form_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "pages/jizhang/form_parts.h"
#include "pages/jizhang/funding.h"
#include "pages/jizhang/tag_choose.h"
#include "utils/icons.h"
#include "utils/string_extensions.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/enter_confirms.h"
#include "widgets/joined_toggle_buttons.h"

namespace {

const QColor blueAccent(0x44, 0x8A, 0xFF);
const QColor noteGrey(0x75, 0x75, 0x75);
constexpr int labelWidth = 64;
constexpr int fieldMaxLength = 10;
constexpr int inset = 20;  // the form's blank border inside the drawer, as the drawer's other contents have

// A value the user can select and copy but not edit; redraw fills it from the state.
QLabel *plainValue(const QString &objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFixedHeight(35);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Writes `text` unless the field holds it already, so typing keeps its cursor.
void sync(QLineEdit *field, const QString &text) {
    if (field->text() != text)
        field->setText(text);
}

}  // namespace

AssetAddForm::AssetAddForm(QString accountIdText, std::function<void()> onAdded, QWidget *parent)
    : QWidget(parent), state_(new AssetAddFormState(std::move(accountIdText), this)), onAdded_(std::move(onAdded)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Inside the scroll area, so that its bar keeps to the drawer's edge.
    column->setContentsMargins(inset, inset, inset, 0);
    column->setSpacing(0);
    auto *heading = new QLabel(QStringLiteral("账户资产管理"), content);
    heading->setAlignment(Qt::AlignCenter);
    setTextStyle(heading, 16, true, blueAccent);
    column->addWidget(heading);
    column->addSpacing(20);
    kind_ = new JoinedToggleButtons({QStringLiteral("金融资产"), QStringLiteral("其他资产")}, state_->kind(), 14, content);
    kind_->setObjectName(QStringLiteral("assetKind"));
    // The messages go first, as they speak of texts that setKind is about to reset. Its changed
    // signal then runs redraw, which swaps the rows.
    connect(kind_, &JoinedToggleButtons::pressed, this, [this](int kind) {
        clearErrors();
        state_->setKind(kind);
    });
    column->addWidget(kind_);
    column->addSpacing(10);
    // Only the kind's own rows show, so the column is as high as they are.
    fieldsOf_ = {financeFields(), otherFields()};
    // The position in the list is the kind, 0 for finance and 1 for other, and redraw relies on
    // that. Adding the rows to the column also gives them their parent.
    for (QWidget *fields : fieldsOf_)
        column->addWidget(fields);

    const FormField num = makeFormField(QStringLiteral("持有数量"), fieldMaxLength, QStringLiteral("assetNum"));
    num_ = num.edit;
    numError_ = num.error;
    num_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's typing and not for setText, so the writes in redraw do not
    // come back here. setNum emits nothing, hence the explicit redraw: the quantity can change the
    // default funding. With 500 in cash and a price of 100, 5 is paid from cash and 6 is not.
    connect(num_, &QLineEdit::textEdited, this, [this](const QString &text) {
        state_->setNum(text);
        redraw();
    });
    // The check returns no message for an accepted text, and that becomes the empty string here.
    clearErrorOnceValid(num_, numError_, [](const QString &text) { return validateNum(text).value_or(QString()); });
    column->addWidget(formRow(QStringLiteral("持有数量"), num.box, labelWidth));
    column->addWidget(horizontalRule(content));
    column->addWidget(formRow(QStringLiteral("资金来源"), fundingField(), labelWidth));
    column->addWidget(horizontalRule(content));
    column->addSpacing(15);

    // The chooser works directly on the state's list, so creationRecord finds the chosen tags
    // there without a copying step.
    tags_ = new TagChoose(state_->tagIds(), content);
    tags_->setObjectName(QStringLiteral("assetTags"));
    column->addWidget(tags_);
    column->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("assetAddScroll"));
    scroll_->setWidget(content);
    // The content takes the viewport's width, which matters because the horizontal bar is switched
    // off below.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The drawer's white shows through, whatever the window's colour (setWidget made the content fill).
    scroll_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    // The buttons sit outside the scroll area, so they stay in view while the fields scroll.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(inset, 10, inset, inset);
    buttons->addStretch();
    auto *add = raisedButton(QStringLiteral("添加"), QStringLiteral("addAsset"));
    connect(add, &QPushButton::clicked, this, &AssetAddForm::add);
    confirmOnEnter(this, add);
    buttons->addWidget(add);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelAsset"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &AssetAddForm::cancelled);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Connected before loadCash starts, so the changed signal that ends the load reaches redraw
    // and the funding shown follows the loaded cash.
    connect(state_, &AssetAddFormState::changed, this, &AssetAddForm::redraw);
    connect(state_, &AssetAddFormState::tagsReset, tags_, &TagChoose::resetAll);
    // The task is not awaited: the constructor goes on while the request is out, and until the
    // reply the default funding is worked out with no cash known.
    state_->loadCash();
    connect(state_, &AssetAddFormState::added, this, [this] {
        // Calling an empty std::function throws, so a form opened without a callback needs this
        // test. By now the state has been reset, and the scroll back to the top puts the first
        // fields of the next asset in view.
        if (onAdded_)
            onAdded_();
        scroll_->verticalScrollBar()->setValue(0);
    });
    // redraw uses the widgets of both kinds as well as the shared ones, so the first call has to
    // wait until all of them have been created.
    redraw();
}

QWidget *AssetAddForm::financeFields() {
    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *nameBox = new QWidget(fields);
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(0, 0, 0, 0);
    financeName_ = new QLineEdit(nameBox);
    financeName_->setObjectName(QStringLiteral("financeName"));
    // The name of a security comes from a pick together with its code and price, so it cannot be
    // typed here on its own.
    financeName_->setReadOnly(true);
    financeName_->setPlaceholderText(QStringLiteral("可输入名称、代码搜索"));
    financeName_->setMinimumHeight(35);
    auto *search = new QToolButton(nameBox);
    search->setObjectName(QStringLiteral("searchAsset"));
    search->setIcon(icon(IconKind::Search, 22, theme::primary));
    search->setAutoRaise(true);
    search->setCursor(Qt::PointingHandCursor);
    nameRow->addWidget(financeName_, 1);
    nameRow->addWidget(search);
    // The whole field opens the search, as its icon does.
    financeName_->installEventFilter(this);
    connect(search, &QToolButton::clicked, this, &AssetAddForm::pick);
    layout->addWidget(formRow(QStringLiteral("资产名称"), nameBox, labelWidth));
    layout->addWidget(horizontalRule(fields));

    code_ = plainValue(QStringLiteral("financeCode"), fields);
    layout->addWidget(formRow(QStringLiteral("资产代码"), code_, labelWidth));
    layout->addWidget(horizontalRule(fields));
    financePrice_ = plainValue(QStringLiteral("financePrice"), fields);
    layout->addWidget(formRow(QStringLiteral("资产价格"), financePrice_, labelWidth));
    layout->addWidget(horizontalRule(fields));
    return fields;
}

QWidget *AssetAddForm::otherFields() {
    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const FormField name = makeFormField(QStringLiteral("资产名称"), fieldMaxLength, QStringLiteral("otherName"));
    otherName_ = name.edit;
    otherNameError_ = name.error;
    // Connected straight to the setter with no redraw, because the name has no part in the funding
    // or in anything else shown.
    connect(otherName_, &QLineEdit::textEdited, state_, &AssetAddFormState::setName);
    clearErrorOnceValid(otherName_, otherNameError_, [](const QString &text) {
        return text.trimmed().isEmpty() ? QStringLiteral("请输入资产名称") : QString();
    });
    layout->addWidget(formRow(QStringLiteral("资产名称"), name.box, labelWidth));
    layout->addWidget(horizontalRule(fields));

    const FormField price = makeFormField(QStringLiteral("负数表示负债资产"), fieldMaxLength, QStringLiteral("otherPrice"));
    otherPrice_ = price.edit;
    otherPriceError_ = price.error;
    otherPrice_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Like the quantity, the price decides whether the cash suffices, and setPrice emits nothing,
    // so the funding has to be redrawn from here.
    connect(otherPrice_, &QLineEdit::textEdited, this, [this](const QString &text) {
        state_->setPrice(text);
        redraw();
    });
    clearErrorOnceValid(otherPrice_, otherPriceError_,
                        [](const QString &text) { return validatePrice(text).value_or(QString()); });
    layout->addWidget(formRow(QStringLiteral("资产价格"), price.box, labelWidth));
    layout->addWidget(horizontalRule(fields));

    // The currency decides which of the account's cash pays: the funding shown may change with it.
    currency_ = new CurrecyDropDown(state_->currency(), [this](const QString &code) {
        state_->setCurrency(code);
        redraw();
    });
    currency_->setObjectName(QStringLiteral("assetCurrency"));
    layout->addWidget(formRow(QStringLiteral("资产货币"), currency_, labelWidth));
    layout->addWidget(horizontalRule(fields));
    return fields;
}

// What pays for the asset, with a line that says what the choice does to 总盈亏.
QWidget *AssetAddForm::fundingField() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(4);
    // The buttons' order has to match AssetAddFormState::Funding, because the pressed index is
    // stored as the funding itself.
    funding_ = new JoinedToggleButtons(funding::sources, state_->funding(), 13, box);
    funding_->setObjectName(QStringLiteral("assetFunding"));
    // No redraw is needed here, since setFunding emits changed.
    connect(funding_, &JoinedToggleButtons::pressed, state_, &AssetAddFormState::setFunding);
    layout->addWidget(funding_, 0, Qt::AlignLeft);
    fundingNote_ = new QLabel(box);
    fundingNote_->setObjectName(QStringLiteral("assetFundingNote"));
    fundingNote_->setWordWrap(true);
    setTextStyle(fundingNote_, 11, false, noteGrey);
    layout->addWidget(fundingNote_);
    return box;
}

bool AssetAddForm::eventFilter(QObject *watched, QEvent *event) {
    // The filter is installed on the name field alone. The event is passed on after the pick is
    // started, so the field still handles its own mouse release.
    if (watched == financeName_ && event->type() == QEvent::MouseButtonRelease)
        pick();
    return QWidget::eventFilter(watched, event);
}

void AssetAddForm::pick() {
    // The search may answer after this form has been destroyed; the QPointer is null by then and
    // the pick is dropped. An answer without a value leaves the form as it was.
    const QPointer<AssetAddForm> self(this);
    AssetSearch::open([self](const std::optional<QJsonObject> &picked) {
        if (self && picked)
            self->state_->takePick(*picked);
    });
}

// Writes the whole state into the widgets, the hidden rows included, so both name fields and both
// prices carry the same values whichever kind is shown. The editable fields go through sync
// because this also runs in the middle of typing.
void AssetAddForm::redraw() {
    kind_->setSelected(state_->kind());
    for (qsizetype kind = 0; kind < fieldsOf_.size(); ++kind)
        fieldsOf_[kind]->setVisible(kind == state_->kind());
    sync(financeName_, state_->name());
    code_->setText(state_->code());
    financePrice_->setText(state_->price());
    sync(otherName_, state_->name());
    sync(otherPrice_, state_->price());
    currency_->setValue(state_->currency());
    sync(num_, state_->num());
    funding_->setSelected(state_->funding());
    // For a security this is its market's currency, not the one in the dropdown, so the note names
    // the cash that the default funding was compared with.
    const QString currency = StringUtils::currencyName(state_->assetCurrency());
    const QString notes[] = {QStringLiteral("从账户的%1现金中支付，总盈亏不变").arg(currency),
                             QStringLiteral("记一笔等额的%1转入，总盈亏不变").arg(currency),
                             QStringLiteral("不记资金变动，总盈亏将包含该资产的价值")};
    // Used as an index, so funding() has to stay within 0 to 2 and the notes in the order of the
    // Funding values.
    fundingNote_->setText(notes[state_->funding()]);
}

void AssetAddForm::clearErrors() {
    for (QLabel *error : {otherNameError_, otherPriceError_, numError_})
        showFieldError(error, {});
}

void AssetAddForm::add() {
    // Messages from an earlier attempt go before the new check, so an accepted form shows none
    // while the request is out.
    clearErrors();
    const AssetAddFormState::Refusals refusals = state_->check();
    if (refusals.any()) {
        // A field without a refusal gets the empty string. For a security, name and price are
        // never refused, so the labels in the hidden rows stay empty.
        showFieldError(otherNameError_, refusals.name.value_or(QString()));
        showFieldError(otherPriceError_, refusals.price.value_or(QString()));
        showFieldError(numError_, refusals.num.value_or(QString()));
        return;
    }
    // The state runs its checks again and refuses while an add is out, so a second press during
    // the request sends nothing.
    state_->add();
}

/*
 * Lays out the backtest screen as a composition card, a scrolling area of benchmark tick boxes and
 * a returns card that hides when there is nothing to chart. Input goes straight to the state,
 * which answers with three signals: changed refreshes dropdown, ticks, weight entry and message,
 * compositionChanged rebuilds the portfolio grid, and shouyiChanged feeds the chart. Grid rows and
 * tick boxes address the state by position, so they must be built in the order of its lists.
 */
#include "pages/zuhe_huice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "components/form_field.h"
#include "components/layout/title_card.h"
#include "components/shouyi_chart.h"
#include "pages/zhishu_layout.h"
#include "pages/zuhe_huice_state.h"
#include "widgets/flow_layout.h"
#include "utils/clear_layout.h"

namespace {

constexpr int zuheRowHeight = 40;
constexpr int weightMaxLength = 4;
constexpr int checkWidth = 150;
constexpr int benchmarkHeight = 130;
const QString weightHint = QStringLiteral("请输入标的比例(%)");

QLabel *fieldLabel(const QString &text) {
    auto *label = new QLabel(text);
    // One width for the labels makes the fields beside them start at the same x.
    label->setFixedWidth(70);
    return label;
}

QWidget *labelledRow(const QString &label, QWidget *field) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fieldLabel(label), 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(field, 1);
    return row;
}

QLabel *headingLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #616161;"));
    label->setFixedHeight(zuheRowHeight);
    return label;
}

}  // namespace

ZuHeHuiCePage::ZuHeHuiCePage(QWidget *parent) : QWidget(parent), state_(new ZuHeHuiCeState(this)) {
    QVBoxLayout *column = createScrollingPage(this, QStringLiteral("组合回测"));
    column->addWidget(new TitleCard(QStringLiteral("组合成分"), createComposition()));

    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("benchmarkArea"));
    area->setFixedHeight(benchmarkHeight);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    benchmarks_ = new QWidget;
    // redraw finds this layout again through benchmarks_->layout() to add the tick boxes.
    new FlowLayout(0, 4, benchmarks_);
    area->setWidget(benchmarks_);
    column->addWidget(new TitleCard(QStringLiteral("比较基准指数"), area));

    // A range picked in the chart goes directly to loadShouyidata, past the checks and toasts of
    // queryZuheShouyi.
    chart_ = new ShouyiChart(state_->shouyiData(), [state = state_](const QString &begin, const QString &end) {
        state->loadShouyidata(begin, end);
    });
    chart_->setObjectName(QStringLiteral("shouyiChart"));
    shouyiCard_ = createShouyiCard(chart_);
    column->addWidget(shouyiCard_);
    column->addStretch();

    connect(state_, &ZuHeHuiCeState::changed, this, &ZuHeHuiCePage::redraw);
    connect(state_, &ZuHeHuiCeState::compositionChanged, this, &ZuHeHuiCePage::rebuildZuheTable);
    connect(state_, &ZuHeHuiCeState::shouyiChanged, this, [this] {
        chart_->setData(state_->shouyiData());
        shouyiCard_->setVisible(state_->hasShouyi());
    });
    // The returns card stays hidden until shouyiChanged arrives with data that has a column.
    shouyiCard_->setVisible(false);
    // No signal has fired yet, so both parts are drawn once by hand; this hides the grid of the
    // still empty portfolio.
    rebuildZuheTable();
    redraw();
    // Sets the date range that queryZuheShouyi reads, so it comes before anything the user can do
    // to start a backtest.
    state_->open();
    state_->loadZhishuList();
}

QWidget *ZuHeHuiCePage::createComposition() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    dropdown_ = new QComboBox;
    dropdown_->setObjectName(QStringLiteral("biaodiDropdown"));
    dropdown_->setPlaceholderText(QStringLiteral("请选择标的"));
    dropdown_->setMinimumHeight(35);
    // activated fires only for a choice made by the user, so refilling the dropdown in redraw does
    // not change the selection in the state.
    connect(dropdown_, &QComboBox::activated, this, [this](int index) {
        state_->select(dropdown_->itemData(index).toLongLong());
    });
    layout->addWidget(labelledRow(QStringLiteral("组合标的"), dropdown_));

    const FormField weight = makeFormField(weightHint, weightMaxLength, QStringLiteral("weightEntry"));
    weight_ = weight.edit;
    weightError_ = weight.error;
    weight_->setClearButtonEnabled(true);
    // Set before the connection below, so the initial text is not sent back to the state as an
    // edit.
    weight_->setText(state_->weightEntry());
    connect(weight_, &QLineEdit::textChanged, state_, &ZuHeHuiCeState::setWeightEntry);
    layout->addWidget(labelledRow(QStringLiteral("标的比例"), weight.box));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(50);
    buttons->addStretch();
    auto *add = new QPushButton(QStringLiteral("添加到组合"));
    add->setObjectName(QStringLiteral("addBiaodi"));
    connect(add, &QPushButton::clicked, state_, &ZuHeHuiCeState::addBiaodi);
    auto *confirm = new QPushButton(QStringLiteral("确认"));
    confirm->setObjectName(QStringLiteral("confirmZuhe"));
    // The user asked for this run, so a failed check shows its toast, unlike the runs after a tick
    // or a removal.
    connect(confirm, &QPushButton::clicked, this, [this] { state_->queryZuheShouyi(false); });
    buttons->addWidget(add);
    buttons->addWidget(confirm);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Sets zuheRows_ as well; both must exist before the constructor calls rebuildZuheTable.
    zuheTable_ = createZuheTable();
    layout->addWidget(zuheTable_);
    return box;
}

QWidget *ZuHeHuiCePage::createZuheTable() {
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("zuheTable"));
    zuheRows_ = new QGridLayout(table);
    zuheRows_->setContentsMargins(0, 10, 0, 0);
    zuheRows_->setHorizontalSpacing(10);
    zuheRows_->setVerticalSpacing(0);
    zuheRows_->setColumnStretch(0, 2);
    zuheRows_->setColumnStretch(1, 1);
    zuheRows_->setColumnStretch(2, 2);
    return table;
}

void ZuHeHuiCePage::rebuildZuheTable() {
    // The handlers of each row hold its index, which shifts when an earlier item goes. Building
    // the rows anew gives each one its present index.
    clearLayout(zuheRows_);
    const QList<ZuheItem> &items = state_->composition();
    zuheTable_->setVisible(!items.isEmpty());
    // Two items give 35 * 2 + 100 = 170 pixels, of which the top margin, the heading and two rows
    // of 40 take at least 130.
    zuheTable_->setFixedHeight(35 * int(items.size()) + 100);
    if (items.isEmpty())
        return;
    const QStringList headings{QStringLiteral("名称"), QStringLiteral("代码"), QStringLiteral("权重(%)"),
                               QStringLiteral("操作")};
    for (int c = 0; c < headings.size(); ++c)
        zuheRows_->addWidget(headingLabel(headings[c]), 0, c);
    for (int i = 0; i < items.size(); ++i) {
        // Grid row 0 holds the headings, so item 0 goes to row 1.
        const int row = i + 1;
        zuheRows_->addWidget(new QLabel(items[i].record.value(QStringLiteral("name")).toString()), row, 0);
        zuheRows_->addWidget(new QLabel(items[i].record.value(QStringLiteral("code")).toString()), row, 1);
        auto *weight = new QLineEdit(items[i].weight);
        weight->setObjectName(QStringLiteral("itemWeight%1").arg(i));
        weight->setPlaceholderText(weightHint);
        weight->setClearButtonEnabled(true);
        // setItemWeight emits no signal, so typing does not rebuild the grid and take away the
        // field being edited.
        connect(weight, &QLineEdit::textChanged, state_, [this, i](const QString &text) { state_->setItemWeight(i, text); });
        zuheRows_->addWidget(weight, row, 2);
        auto *remove = new QPushButton(QStringLiteral("移除"));
        remove->setObjectName(QStringLiteral("removeBiaodi%1").arg(i));
        connect(remove, &QPushButton::clicked, state_, [this, i] { state_->removeBiaodi(i); });
        zuheRows_->addWidget(remove, row, 3);
        zuheRows_->setRowMinimumHeight(row, zuheRowHeight);
    }
    zuheRows_->setRowStretch(int(items.size()) + 1, 1);
}

void ZuHeHuiCePage::redraw() {
    const QList<QJsonObject> &list = state_->zhishuList();
    // Only a different length refills the dropdown and tick boxes. A tick emits changed too, and a
    // refill then would drop the dropdown's choice and delete the very box whose toggled signal is
    // still being handled.
    if (dropdown_->count() != list.size()) {
        dropdown_->clear();
        for (const QJsonObject &record : list)
            dropdown_->addItem(record.value(QStringLiteral("name")).toString(),
                               record.value(QStringLiteral("bdid")).toInteger());
        // With no current entry the placeholder shows until the user picks an index.
        dropdown_->setCurrentIndex(-1);
        qDeleteAll(checks_);
        checks_.clear();
        for (int i = 0; i < list.size(); ++i) {
            auto *check = new QCheckBox(list[i].value(QStringLiteral("name")).toString(), benchmarks_);
            check->setObjectName(QStringLiteral("benchmark%1").arg(i));
            check->setFixedWidth(checkWidth);
            // Box i is made from record i, so i is also the position that setChecked expects.
            connect(check, &QCheckBox::toggled, state_, [this, i](bool on) { state_->setChecked(i, on); });
            benchmarks_->layout()->addWidget(check);
            checks_.append(check);
        }
    }
    for (int i = 0; i < checks_.size(); ++i) {
        // Without the blocker, a box brought in line with the state would emit toggled, and
        // setChecked would start another backtest.
        const QSignalBlocker quiet(checks_[i]);
        checks_[i]->setChecked(list[i].value(QStringLiteral("checked")).toBool());
    }
    // The state can emit changed while the user types. Setting an equal text again would move the
    // cursor to the end, so only a differing one is written, such as the new suggestion after an
    // add.
    if (weight_->text() != state_->weightEntry())
        weight_->setText(state_->weightEntry());
    showFieldError(weightError_, state_->weightError());
}

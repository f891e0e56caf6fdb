/*
 * Lays out one strategy's page as a column of four cards and fills them from CeNueDetailState. The
 * constructor builds the widgets once; from then on redraw copies the state into them, first with
 * the empty detail and again at each changed signal. Both tables are made by positionTable and
 * read their rows through nameOf and codeOf, and redraw sets each table's height anew along with
 * its rows.
 */
#include "pages/celue_detail.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/layout/title_card.h"
#include "components/shouyi_chart.h"
#include "pages/celue_detail_state.h"
#include "pages/zhishu_layout.h"
#include "pages/zhishu_records.h"
#include "utils/text_style.h"
#include "widgets/frozen_column_table.h"

namespace {

constexpr int rowHeight = 40;
constexpr int tableMinimumWidth = 400;
constexpr int bottomGap = 100;

// A card title that changes with the reply.
QLabel *cardTitle(const QString &objectName) {
    auto *label = new QLabel;
    label->setObjectName(objectName);
    setTextStyle(label, 15, true);
    return label;
}

FrozenColumnTable *positionTable(QList<FrozenColumnTable::Column> columns, const QString &objectName,
                                 const QString &emptyText) {
    auto *table = new FrozenColumnTable(std::move(columns), tableMinimumWidth, rowHeight);
    table->setObjectName(objectName);
    table->setEmptyText(emptyText);
    // Its height follows its rows; a short page must not stretch the card around it.
    table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return table;
}

// Indexing a QJsonValue that is no object, or asking for a missing key, yields an undefined value
// whose toString is empty, so a position without `bdinfo` gets blank cells.
QString nameOf(const QJsonValue &position) { return position[QStringLiteral("bdinfo")][QStringLiteral("name")].toString(); }
QString codeOf(const QJsonValue &position) { return position[QStringLiteral("bdinfo")][QStringLiteral("code")].toString(); }

}  // namespace

// The state is a child of the page and is deleted with it, so the reference handed out by state()
// is valid only as long as the page.
CeNueDetailPage::CeNueDetailPage(const QString &id, QWidget *parent)
    : QWidget(parent), state_(new CeNueDetailState(id, this)) {
    QVBoxLayout *column = createScrollingPage(this, QStringLiteral("策略详细"));
    name_ = cardTitle(QStringLiteral("celueName"));
    mark_ = new QLabel;
    mark_->setObjectName(QStringLiteral("celueMark"));
    mark_->setWordWrap(true);
    mark_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(new TitleCard(QString(), mark_, name_));
    // The chart shows the whole history the backend sent: it offers no ranges to pick.
    chart_ = new ShouyiChart(state_->chartData(), {}, {.mode = {}, .showDataSwitch = false});
    column->addWidget(new TitleCard(QStringLiteral("策略表现"), chart_));
    holds_ = createHoldTable();
    column->addWidget(new TitleCard(QStringLiteral("策略持仓"), holds_));
    changeSignTitle_ = cardTitle(QStringLiteral("changeSignTitle"));
    changeSigns_ = createChangeSignTable();
    column->addWidget(new TitleCard(QString(), changeSigns_, changeSignTitle_));
    column->addSpacing(bottomGap);
    column->addStretch();

    // Connected before the load starts: a QCoro task begins to run when it is called, and the one
    // returned by _loadData is dropped here, so this signal is how the page learns of the reply.
    connect(state_, &CeNueDetailState::changed, this, &CeNueDetailPage::redraw);
    // Writes to every widget built above, so it must come after them. Until the reply arrives both
    // tables have zero rows.
    redraw();
    state_->_loadData();
}

// Zero is counted as one row: 0 and 1 both give 40 * 1 + 65 = 105, while 3 gives 40 * 3 + 65 =
// 185. The row height has to stay the one positionTable hands to the table.
int CeNueDetailPage::tableHeight(qsizetype count) { return rowHeight * int(std::max<qsizetype>(count, 1)) + 65; }

FrozenColumnTable *CeNueDetailPage::createHoldTable() {
    return positionTable({{QStringLiteral("名称"), 0, false}, {QStringLiteral("代码"), 100, false},
                          {QStringLiteral("仓位(%)"), 100, false}},
                         QStringLiteral("holdTable"), QStringLiteral("当前空仓"));
}

FrozenColumnTable *CeNueDetailPage::createChangeSignTable() {
    return positionTable({{QStringLiteral("名称"), 0, false}, {QStringLiteral("代码"), 100, false},
                          {QStringLiteral("操作"), 80, false}, {QStringLiteral("仓位(%)"), 100, false}},
                         QStringLiteral("changeSignTable"), QStringLiteral("暂无调仓"));
}

void CeNueDetailPage::redraw() {
    const QJsonObject info = state_->info();
    name_->setText(info.value(QStringLiteral("name")).toString());
    mark_->setText(info.value(QStringLiteral("mark")).toString());
    chart_->setData(state_->chartData());

    const QJsonArray holds = state_->holds();
    QList<QList<FrozenColumnTable::Cell>> holdRows;
    for (const QJsonValue &hold : holds)
        holdRows.append({{nameOf(hold)}, {codeOf(hold)}, {zhishu::valueText(hold[QStringLiteral("weight")])}});
    holds_->setRows(holdRows);
    holds_->setFixedHeight(tableHeight(holds.size()));

    const QJsonArray changes = state_->changeSigns();
    QList<QList<FrozenColumnTable::Cell>> changeRows;
    for (const QJsonValue &change : changes) {
        // One weight fills two cells: whether it is above 0 decides the operation, and its text is
        // the last column.
        const QJsonValue weight = change[QStringLiteral("weight")];
        changeRows.append({{nameOf(change)},
                           {codeOf(change)},
                           {CeNueDetailState::operationOf(weight)},
                           {zhishu::valueText(weight)}});
    }
    changeSigns_->setRows(changeRows);
    changeSigns_->setFixedHeight(tableHeight(changes.size()));
    // Reads the same exchange_info as the rows, so the title loses its day exactly when the table
    // is empty.
    changeSignTitle_->setText(CeNueDetailState::changeSignTitle(state_->exchangeInfo()));
}

/*
 * Shows the strategy catalogue in a table that can be pulled down to reload. The first load and
 * each pull go through the state's _loadData, which emits refreshEnded for the strip and then
 * changed for the table. Table rows are built in the order of the state's rows, so a clicked row's
 * index leads straight back to its record and its id.
 */
#include "pages/celue_list.h"

#include <QVBoxLayout>

#include "navigator.h"
#include "pages/celue_list_state.h"
#include "registry.h"
#include "utils/theme.h"
#include "widgets/frozen_column_table.h"
#include "widgets/pull_to_refresh.h"

namespace {

constexpr int tableMargin = 20;
constexpr int tableMinimumWidth = 500;
constexpr int rowHeight = 40;
constexpr int nameWidth = 150;
constexpr int authorWidth = 100;

}  // namespace

CeNueListPage::CeNueListPage(QWidget *parent) : QWidget(parent), state_(new CeNueListState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(tableMargin, tableMargin, tableMargin, tableMargin);
    table_ = new FrozenColumnTable({{QStringLiteral("名称"), nameWidth, false, Qt::AlignLeft},
                                    {QStringLiteral("描述"), 0, false, Qt::AlignLeft},
                                    {QStringLiteral("作者"), authorWidth, false, Qt::AlignCenter}},
                                   tableMinimumWidth, rowHeight);
    table_->setObjectName(QStringLiteral("celueTable"));
    table_->setSingleLineCells();
    pull_ = new PullToRefresh(table_, table_->verticalScrollBar(), this);
    layout->addWidget(pull_, 1);

    // Column 0 is the name, the one cell that redraw paints in the primary colour; clicks on the
    // other columns do nothing.
    connect(table_, &FrozenColumnTable::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            openDetail(row);
    });
    connect(pull_, &PullToRefresh::refreshRequested, this, &CeNueListPage::refresh);
    connect(state_, &CeNueListState::refreshEnded, pull_, &PullToRefresh::refreshCompleted);
    connect(state_, &CeNueListState::changed, this, &CeNueListPage::redraw);
    // Comes after the connections, since the task starts running at this call.
    state_->_loadData();
}

QCoro::Task<> CeNueListPage::refresh() {
    // HttpService shows a failure; the strip then closes without "刷新完成".
    return pull_->follow(state_->_loadData());
}

void CeNueListPage::openDetail(int row) {
    // The id may come as a number or as text; the detail takes it as text either way.
    const QString id = state_->rows().at(row).value(QStringLiteral("id")).toVariant().toString();
    Registry::find<Navigator>().toNamed(QStringLiteral("/celue/detail"), {{QStringLiteral("id"), id}});
}

void CeNueListPage::redraw() {
    QList<QList<FrozenColumnTable::Cell>> rows;
    for (const QJsonObject &row : state_->rows())
        rows.append({{row.value(QStringLiteral("name")).toString(), theme::primary},
                     {row.value(QStringLiteral("mark")).toString()},
                     {QStringLiteral("岚溪")}});
    table_->setRows(rows);
}

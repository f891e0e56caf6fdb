/*
 * Builds the index table from the state's column list, so headings, widths and cells all follow
 * one definition. A tap on a heading goes to the state, which reorders its rows and emits changed;
 * redraw then hands the table the whole row set and the sort mark again. The first load and a pull
 * both run the state's _loadData, so new data also reaches the table through changed. Table row
 * numbers are positions in the state's current order, which openDetail relies on.
 */
#include "pages/zhishu_list.h"

#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "navigator.h"
#include "pages/zhishu_list_state.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "utils/theme.h"
#include "widgets/frozen_column_table.h"
#include "widgets/pull_to_refresh.h"

namespace {

constexpr int tableMinimumWidth = 1400;
constexpr int rowHeight = 40;
// Columns 0 to 2 hold name, code and report period as plain text; from 3 on, cells are figures.
constexpr int firstFigureColumn = 3;

QList<FrozenColumnTable::Column> tableColumns() {
    QList<FrozenColumnTable::Column> result;
    const QList<ZhishuColumn> &columns = ZhishuListState::columns();
    for (int c = 0; c < columns.size(); ++c) {
        const bool figure = c >= firstFigureColumn;
        result.append({columns[c].heading, columns[c].width, figure,
                       figure ? Qt::AlignRight : c == 0 ? Qt::AlignLeft : Qt::AlignCenter});
    }
    return result;
}

QList<FrozenColumnTable::Cell> cellsOf(const QJsonObject &row) {
    QList<FrozenColumnTable::Cell> cells;
    const QList<ZhishuColumn> &columns = ZhishuListState::columns();
    for (int c = 0; c < columns.size(); ++c) {
        const QJsonValue value = row.value(columns[c].cellKey);
        // A missing name, code or period leaves an empty cell, while a missing figure shows "-".
        cells.append({c >= firstFigureColumn ? zhishu::figureText(value) : value.toString(),
                      c == 0 ? theme::primary : QColor()});
    }
    return cells;
}

}  // namespace

ZhishuListPage::ZhishuListPage(QWidget *parent) : QWidget(parent), state_(new ZhishuListState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("指数列表")));
    table_ = new FrozenColumnTable(tableColumns(), tableMinimumWidth, rowHeight);
    table_->setObjectName(QStringLiteral("zhishuTable"));
    pull_ = new PullToRefresh(table_, table_->verticalScrollBar(), this);
    layout->addWidget(pull_, 1);

    connect(table_, &FrozenColumnTable::headingClicked, state_, &ZhishuListState::onHeadingClicked);
    connect(table_, &FrozenColumnTable::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            openDetail(row);
    });
    connect(pull_, &PullToRefresh::refreshRequested, this, &ZhishuListPage::refresh);
    connect(state_, &ZhishuListState::refreshEnded, pull_, &PullToRefresh::refreshCompleted);
    connect(state_, &ZhishuListState::changed, this, &ZhishuListPage::redraw);
    // Shows the headings and sort mark over an empty table while the first request is still out.
    redraw();
    state_->_loadData();
}

QCoro::Task<> ZhishuListPage::refresh() {
    // HttpService shows a failure; the strip then closes without "刷新完成".
    return pull_->follow(state_->_loadData());
}

void ZhishuListPage::openDetail(int row) {
    // `row` must be a position in the present rows; it is one because redraw passes them on in the
    // state's order.
    const QJsonObject &record = state_->rows().at(row);
    Registry::find<Navigator>().toNamed(
        QStringLiteral("/zhishu/detail"),
        {{QStringLiteral("code"), record.value(QStringLiteral("code")).toString()},
         {QStringLiteral("provider"), record.value(QStringLiteral("provider")).toString()}});
}

void ZhishuListPage::redraw() {
    QList<QList<FrozenColumnTable::Cell>> rows;
    for (const QJsonObject &row : state_->rows())
        rows.append(cellsOf(row));
    table_->setRows(rows);
    table_->setSortIndicator(state_->sortColumn(), state_->ascending());
}
